#include "reader.h"
#include "reader_internal.h"

namespace align {

void readChar(TextReader& in, uint8_t& dest) {
    dest = 0;
    if (ioErrorCode != 0) return;
    if (bufferEmpty(in)) {
        refill(in);
        if (bufferEmpty(in)) {
            dest = END_MARK;
            return;
        }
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
