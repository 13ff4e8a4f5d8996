#include "reader.h"
#include "reader_internal.h"

namespace align {

namespace {
constexpr uint16_t INVALID_NUMBER = 106;
}

void readSigned(TextReader& in, int32_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    if (bufferEmpty(in)) refill(in);
    NumberToken token;
    if (skipBlanks(in)) {
        if (bufferEmpty(in) || currentChar(in) == END_MARK) return;
        collectToken(in, token);
    }
    if (token.length == 0) return;
    int32_t value = 0;
    if (convertSigned(token, value)) {
        dest = value;
    } else {
        ioErrorCode = INVALID_NUMBER;
    }
}

// Unlike readSigned, an unsigned read that finds no token fails, except when
// blanks ran into the end of input.
void readUnsigned(TextReader& in, uint32_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    if (bufferEmpty(in)) refill(in);
    NumberToken token;
    if (skipBlanks(in)) {
        if (bufferEmpty(in)) return;
        collectToken(in, token);
    }
    uint32_t value = 0;
    if (convertUnsigned(token, value)) {
        dest = value;
    } else {
        ioErrorCode = INVALID_NUMBER;
    }
}

}  // namespace align
