#include "reader_internal.h"
#include "runtime/reader.h"

namespace align {

namespace {

constexpr uint16_t INVALID_NUMBER = 106;

// The step both number reads share: refill an empty buffer once, skip the
// blanks, and collect the token if one is ahead.
BlankRun takeNumberToken(TextReader& in, NumberToken& token) {
    if (bufferEmpty(in)) refill(in);
    const BlankRun run = skipBlanks(in);
    if (run == BlankRun::tokenAhead) collectToken(in, token);
    return run;
}

}  // namespace

void readSigned(TextReader& in, int32_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    NumberToken token;
    // No token, however the search ended: 0 and no code.
    if (takeNumberToken(in, token) != BlankRun::tokenAhead) return;
    int32_t value = 0;
    if (convertSigned(token, value)) {
        dest = value;
    } else {
        ioErrorCode = INVALID_NUMBER;
    }
}

void readUnsigned(TextReader& in, uint32_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    NumberToken token;
    // Only blanks that run into the end of input give 0 and no code; any
    // other missing token is converted empty below, and fails.
    if (takeNumberToken(in, token) == BlankRun::endOfInput) return;
    uint32_t value = 0;
    if (convertUnsigned(token, value)) {
        dest = value;
    } else {
        ioErrorCode = INVALID_NUMBER;
    }
}

}  // namespace align
