#include "common_paths.h"
#include "reader_internal.h"
#include "runtime/reader.h"

namespace align {

void finishLine(TextReader& in) {
    if (ioErrorCode != 0) return;
    const uint8_t* const end = lineEndInBuffer(in.buffer + in.bufferPos, in.buffer + in.bufferEnd);
    if (end != nullptr) {
        in.bufferPos = static_cast<int32_t>(end - in.buffer);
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
