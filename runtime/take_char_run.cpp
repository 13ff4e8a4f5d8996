/*
 * Takes a run of bytes within a range from what is already buffered, without a refill.
 */
#include "reader_internal.h"
#include "runtime/reader.h"

namespace align {

int32_t takeCharRun(TextReader& in, uint8_t* dest, int32_t capacity, uint8_t first, uint8_t last) {
    if (ioErrorCode != 0) return 0;
    const int32_t start = in.bufferPos;
    // With 10 bytes left and a capacity of 4, the run stops at start + 4.
    const int32_t end = in.bufferEnd - start < capacity ? in.bufferEnd : start + capacity;
    int32_t pos = start;
    for (; pos < end; ++pos) {
        const uint8_t c = in.buffer[pos];
        if (c < first || c > last) break;
        dest[pos - start] = c;
    }
    in.bufferPos = pos;
    return pos - start;
}

}  // namespace align
