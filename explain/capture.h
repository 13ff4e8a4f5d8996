// The input as the reader's refills bring it, kept, and where the reader
// stands in it; places of offsets as line and column. What follows the
// statement is counted, and only its first bytes kept, so that the memory
// an explanation takes is the statement's own size and a small index of
// its lines (a few bytes a 4 KiB), whatever is shown of it and in which
// form.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "runtime/stream.h"

namespace align::explain {

// Called when the system refuses the memory for more of the input, with
// the bytes kept so far; it does not return.
using OutOfMemory = void (*)(int64_t bytesKept);

// From now on every refill's bytes are kept, those of an earlier capture
// forgotten.
void startCapture(OutOfMemory outOfMemory);
// How many bytes are kept: those of the statement, then the rest's first.
int64_t capturedSize();
// The rest of standard input, once the statement is read: read to its end
// in large blocks past the reader (rest_input.h; the buffer's bytes are kept already),
// its first REST_KEPT bytes kept with the others. Gives how many there
// were; `failed` when a read of it failed.
constexpr int32_t REST_KEPT = 64;
int64_t captureRest(bool& failed);
// Every byte of the input read: those kept and those only counted.
int64_t bytesReadInAll();
// The offset of the next byte the reader gives: what the refills brought
// less what waits in its buffer.
int64_t readerOffset(const TextReader& in);
// The byte at `offset`, or -1 past the bytes kept.
int32_t byteAt(int64_t offset);
// The bytes kept from `start` to `end` (end cut to what was kept), for the
// few that are shown or parsed: a token, the first bytes of a line.
std::string capturedText(int64_t start, int64_t end);
// The kept bytes from `offset` on that one piece of memory holds, and how
// many they are (0 past the bytes kept).
const uint8_t* capturedPiece(int64_t offset, int64_t& count);
// The first offset from `start` to `end` whose kept byte `wanted` takes, or
// `end`: a scan of a range of any size, a piece at a time.
template <typename Wanted>
int64_t findCaptured(int64_t start, int64_t end, Wanted wanted) {
    for (int64_t at = start; at < end;) {
        int64_t count = 0;
        const uint8_t* piece = capturedPiece(at, count);
        if (count == 0) break;
        count = std::min(count, end - at);
        for (int64_t k = 0; k < count; ++k) {
            if (wanted(piece[k])) return at + k;
        }
        at += count;
    }
    return end;
}

// Lines as an editor counts them (the solver's linePlaceOf): a line ends
// at LF, at CR, or at CR LF; columns count bytes from 1. 64-bit, for
// statements past 2^31 and 2^32 bytes.
struct Place {
    int64_t line;
    int64_t column;
};
Place placeOf(int64_t offset);

}  // namespace align::explain
