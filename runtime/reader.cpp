#include "common_paths.h"
#include "reader_internal.h"
#include "runtime/reader.h"

namespace align {

namespace {

// The step both number reads share: refill an empty buffer once, skip the
// blanks, and collect the token if one is ahead.
BlankRun takeNumberToken(TextReader& in, NumberToken& token) {
    if (bufferEmpty(in)) refill(in);
    const BlankRun run = skipBlanks(in);
    if (run == BlankRun::tokenAhead) collectToken(in, token);
    return run;
}

// The general steps, apart from the common case so that it needs no frame
// for the token's storage.
[[gnu::noinline]] void readSignedToken(TextReader& in, int32_t& dest) {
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

[[gnu::noinline]] void readUnsignedToken(TextReader& in, uint32_t& dest) {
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

// The common case of both reads: a plain decimal token within `limit` that
// lies in the buffer, taken; false, with nothing consumed, otherwise.
[[gnu::always_inline]] inline bool takePlainDecimal(TextReader& in, uint32_t limit, uint32_t& value) {
    const uint8_t* const end = plainDecimalEnd(in.buffer + in.bufferPos, in.buffer + in.bufferEnd, limit, value);
    if (end == nullptr) return false;
    in.bufferPos = static_cast<int32_t>(end - in.buffer);
    return true;
}

}  // namespace

void readSigned(TextReader& in, int32_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    uint32_t plain = 0;
    if (takePlainDecimal(in, SIGNED_DECIMAL_LIMIT, plain)) {
        dest = static_cast<int32_t>(plain);
        return;
    }
    readSignedToken(in, dest);
}

void readUnsigned(TextReader& in, uint32_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    if (takePlainDecimal(in, UNSIGNED_LIMIT, dest)) return;
    readUnsignedToken(in, dest);
}

}  // namespace align
