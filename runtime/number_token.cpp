#include "reader_internal.h"

namespace align {

BlankRun skipBlanks(TextReader& in) {
    if (nothingToTake(in)) return BlankRun::nothingToTake;
    for (;;) {
        if (isTokenChar(currentChar(in))) return BlankRun::tokenAhead;
        ++in.bufferPos;
        if (bufferEmpty(in)) refill(in);
        if (bufferEmpty(in)) return BlankRun::endOfInput;
        if (currentChar(in) == END_MARK) return BlankRun::endMark;
    }
}

void collectToken(TextReader& in, NumberToken& token) {
    if (nothingToTake(in)) return;
    // A token that ends (at a blank or at the length limit) before the
    // buffer does needs no refill: take it where it stands.
    const int32_t start = in.bufferPos;
    const int32_t limit = in.bufferEnd - start < MAX_TOKEN_LENGTH ? in.bufferEnd : start + MAX_TOKEN_LENGTH;
    int32_t end = start;
    while (end < limit && isTokenChar(in.buffer[end])) ++end;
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
        if (bufferEmpty(in) || !isTokenChar(currentChar(in))) return;
    }
}

}  // namespace align
