#include "common_paths.h"
#include "reader_internal.h"
#include "runtime/reader.h"

namespace align {

void finishLine(TextReader& in) {
    if (ioErrorCode != 0) return;
    const int32_t end = lineEndInBuffer(in, in.bufferPos);
    if (end != NOT_HERE) {
        in.bufferPos = end;
        return;
    }
    if (bufferEmpty(in)) refill(in);
    if (nothingToTake(in)) return;
    for (;;) {
        const uint8_t c = currentChar(in);
        ++in.bufferPos;
        if (c == LF) return;
        if (bufferEmpty(in)) refill(in);
        if (nothingToTake(in)) return;
        if (c == CR) break;
    }
    // CR LF is one line end, also when the LF came in the next refill.
    if (currentChar(in) == LF) ++in.bufferPos;
}

}  // namespace align
