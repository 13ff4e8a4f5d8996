#include "reader_internal.h"

namespace align {

bool skipBlanks(TextReader& in) {
    if (bufferEmpty(in) || currentChar(in) == END_MARK) return false;
    for (;;) {
        if (currentChar(in) > 32) return true;
        ++in.bufferPos;
        if (bufferEmpty(in)) refill(in);
        if (bufferEmpty(in) || currentChar(in) == END_MARK) return true;
    }
}

void collectToken(TextReader& in, NumberToken& token) {
    if (bufferEmpty(in) || currentChar(in) == END_MARK) return;
    for (;;) {
        token.text[token.length++] = currentChar(in);
        ++in.bufferPos;
        if (bufferEmpty(in)) refill(in);
        if (token.length == MAX_TOKEN_LENGTH) return;
        if (bufferEmpty(in) || currentChar(in) <= 32) return;  // 26 included
    }
}

}  // namespace align
