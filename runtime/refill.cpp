/*
 * Refills a reader's buffer with one OS read and turns a failed read into the pending run-time
 * error code.
 */
#include "reader_internal.h"
#include "runtime/reader_view.h"

namespace align {

namespace {
RefillObserver refillObserver;
}  // namespace

void observeRefills(RefillObserver observer) { refillObserver = observer; }

uint16_t mapOsError(uint32_t osCode) {
    // Codes 19 to 31 move up by 131, so 19 gives 150 and 31 gives 162.
    if (osCode >= 19 && osCode <= 31) return static_cast<uint16_t>(osCode + 131);
    if (osCode == 32 || osCode == 145 || osCode == 183) return 5;
    return static_cast<uint16_t>(osCode & 0xFFFF);
}

void refill(TextReader& in) {
    int32_t count = 0;
    if (!osRead(in.handle, in.buffer, STREAM_BUFFER_SIZE, &count)) {
        uint32_t osCode = osLastError();
        // A writer that went away has simply finished: that is end of input.
        if (osCode != OS_BROKEN_PIPE) ioErrorCode = mapOsError(osCode);
        // The buffer is left empty, so a caller's loop ends instead of reading stale bytes.
        count = 0;
    }
    in.bufferEnd = count;
    in.bufferPos = 0;
    if (refillObserver != nullptr) refillObserver(in.buffer, count);
}

}  // namespace align
