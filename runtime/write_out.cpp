/*
 * Gathers a writer's bytes in its buffer and hands them to the OS when an append needs room or a
 * line ends.
 */
#include <cstring>

#include "runtime/writer.h"
#include "stream_internal.h"

namespace align {

namespace {
constexpr uint16_t WRITE_FAILED = 101;
}

void writeOut(TextWriter& out) {
    int32_t written = 0;
    // A short write counts as a failure too, even when osWrite itself reports success.
    if (!osWrite(out.handle, out.buffer, out.bufferPos, &written) || written < out.bufferPos) {
        ioErrorCode = WRITE_FAILED;
    }
    out.bufferPos = 0;  // what was not written is dropped
}

void appendBytes(TextWriter& out, const uint8_t* bytes, int32_t n) {
    int32_t free = STREAM_BUFFER_SIZE - out.bufferPos;
    // With 250 bytes waiting and 10 to add, 6 fill the buffer and go out, and 4 stay; an exact fit
    // waits.
    while (n > free) {
        std::memcpy(out.buffer + out.bufferPos, bytes, static_cast<size_t>(free));
        out.bufferPos = STREAM_BUFFER_SIZE;
        writeOut(out);  // empties the buffer even when it fails, so this ends
        bytes += free;
        n -= free;
        free = STREAM_BUFFER_SIZE - out.bufferPos;
    }
    std::memcpy(out.buffer + out.bufferPos, bytes, static_cast<size_t>(n));
    out.bufferPos += n;
}

void writeLineEnd(TextWriter& out) {
    if (ioErrorCode != 0) return;
    appendBytes(out, out.lineEnd, 2);
    writeOut(out);
}

}  // namespace align
