#include "reader_internal.h"
#include "runtime/reader.h"

namespace align {

namespace {

// Apart, so that taking a byte from a full buffer saves no registers.
[[gnu::noinline]] void readCharAfterRefill(TextReader& in, uint8_t& dest) {
    refill(in);
    if (bufferEmpty(in)) {
        dest = END_MARK;
        return;
    }
    dest = currentChar(in);
    ++in.bufferPos;
}

}  // namespace

void readChar(TextReader& in, uint8_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    if (bufferEmpty(in)) {
        readCharAfterRefill(in, dest);
        return;
    }
    dest = currentChar(in);
    ++in.bufferPos;
}

bool atEndOfInput(TextReader& in) {
    if (ioErrorCode != 0) return false;
    if (bufferEmpty(in)) refill(in);
    return bufferEmpty(in);
}

}  // namespace align
