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
    // A token that ends (at a blank or at the length limit) before the
    // buffer does needs no refill: take it where it stands.
    const int32_t start = in.bufferPos;
    const int32_t limit = in.bufferEnd - start < MAX_TOKEN_LENGTH ? in.bufferEnd : start + MAX_TOKEN_LENGTH;
    int32_t end = start;
    while (end < limit && in.buffer[end] > 32) ++end;
    if (end < in.bufferEnd) {
        token.text = in.buffer + start;
        token.length = end - start;
        in.bufferPos = end;
        return;
    }
    for (;;) {
        token.storage[token.length++] = currentChar(in);
        ++in.bufferPos;
        if (bufferEmpty(in)) refill(in);
        if (token.length == MAX_TOKEN_LENGTH) return;
        if (bufferEmpty(in) || currentChar(in) <= 32) return;  // 26 included
    }
}

}  // namespace align
