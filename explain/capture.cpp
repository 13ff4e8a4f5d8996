#include "capture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "rest_input.h"
#include "runtime/reader_view.h"
#include "solver/failure_place.h"

namespace align::explain {

namespace {

// The bytes kept, in chunks that are never moved or copied again: a kept
// input takes its own size, at every size, with no second copy while it
// grows.
constexpr int64_t CHUNK_BITS = 20;
constexpr int64_t CHUNK = int64_t{1} << CHUNK_BITS;
struct FreeChunk {
    void operator()(uint8_t* chunk) const { std::free(chunk); }
};
std::vector<std::unique_ptr<uint8_t, FreeChunk>> chunks;
int64_t keptSize;
OutOfMemory refused;

uint8_t* chunkAt(int64_t offset) {
    return chunks[static_cast<size_t>(offset >> CHUNK_BITS)].get() + (offset & (CHUNK - 1));
}

void keep(const uint8_t* data, int32_t count) {
    int64_t left = count;
    while (left > 0) {
        if ((keptSize & (CHUNK - 1)) == 0) {
            auto* chunk = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(CHUNK)));
            if (chunk == nullptr) refused(keptSize);
            chunks.emplace_back(chunk);
        }
        const int64_t room = CHUNK - (keptSize & (CHUNK - 1));
        const int64_t part = std::min(left, room);
        std::memcpy(chunkAt(keptSize), data, static_cast<size_t>(part));
        data += part;
        left -= part;
        keptSize += part;
    }
}

// The bytes from `start` to `end` (both kept) in one piece: in place where
// one chunk holds them, else copied into `scratch`.
const uint8_t* contiguous(int64_t start, int64_t end, std::vector<uint8_t>& scratch) {
    if (start == end) return nullptr;
    if ((start >> CHUNK_BITS) == ((end - 1) >> CHUNK_BITS)) return chunkAt(start);
    scratch.resize(static_cast<size_t>(end - start));
    for (int64_t at = start; at < end;) {
        const int64_t part = std::min(end - at, CHUNK - (at & (CHUNK - 1)));
        std::memcpy(scratch.data() + (at - start), chunkAt(at), static_cast<size_t>(part));
        at += part;
    }
    return scratch.data();
}

// The line index: the place of every SPAN-th offset, and of the offset
// last asked (most questions come in the order of the input), from which
// a question scans the few bytes that are left with the solver's own
// count. A place is kept only for a kept offset, whose line end is known.
constexpr int64_t SPAN = 4096;
struct Known {
    int64_t offset;
    int64_t line;
    int64_t lineStart;
};
std::vector<Known> checkpoints{{0, 1, 0}};
Known lastAsked{0, 1, 0};

Known placeFrom(const Known& from, int64_t offset) {
    // The bytes through `offset` itself: a CR just before it ends its line
    // only if `offset` holds no LF.
    const int64_t end = std::min(keptSize, offset + 1);
    std::vector<uint8_t> scratch;
    const uint8_t* bytes = contiguous(from.offset, std::max(end, from.offset), scratch);
    const LinePlace rest = linePlaceOf(bytes, std::max<int64_t>(end - from.offset, 0), offset - from.offset);
    if (rest.line == 1) return Known{offset, from.line, from.lineStart};
    return Known{offset, from.line + rest.line - 1, offset - rest.column + 1};
}

int64_t restCounted;  // the bytes of the rest, kept or not

}  // namespace

void startCapture(OutOfMemory outOfMemory) {
    refused = outOfMemory;
    chunks.clear();
    keptSize = 0;
    checkpoints.assign(1, Known{0, 1, 0});
    lastAsked = Known{0, 1, 0};
    restCounted = 0;
    observeRefills(keep);
}

int64_t capturedSize() { return keptSize; }

int64_t captureRest(bool& failed) {
    observeRefills(nullptr);
    startRest();
    constexpr int32_t BLOCK = 64 * 1024;
    static uint8_t block[BLOCK];
    int64_t counted = 0;
    failed = false;
    for (;;) {
        const int64_t n = readRest(block, BLOCK);
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        const int64_t keepCount = std::max<int64_t>(0, std::min<int64_t>(n, REST_KEPT - counted));
        keep(block, static_cast<int32_t>(keepCount));
        counted += n;
    }
    restCounted = counted;
    return counted;
}

int64_t bytesReadInAll() { return keptSize + restCounted - std::min<int64_t>(restCounted, REST_KEPT); }

int64_t readerOffset(const TextReader& in) { return keptSize - bytesWaiting(in); }

int32_t byteAt(int64_t offset) {
    if (offset < 0 || offset >= keptSize) return -1;
    return *chunkAt(offset);
}

const uint8_t* capturedPiece(int64_t offset, int64_t& count) {
    count = offset >= 0 && offset < keptSize ? std::min(keptSize - offset, CHUNK - (offset & (CHUNK - 1))) : 0;
    return count > 0 ? chunkAt(offset) : nullptr;
}

std::string capturedText(int64_t start, int64_t end) {
    start = std::max<int64_t>(start, 0);
    end = std::min(end, keptSize);
    if (start >= end) return "";
    std::vector<uint8_t> scratch;
    const uint8_t* bytes = contiguous(start, end, scratch);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - start));
}

Place placeOf(int64_t offset) {
    offset = std::max<int64_t>(offset, 0);
    // The checkpoint at or before the last kept byte that `offset` reaches.
    const int64_t reach = keptSize == 0 ? 0 : std::min(offset, keptSize - 1);
    const auto wanted = static_cast<size_t>(reach / SPAN);
    while (checkpoints.size() <= wanted) {
        checkpoints.push_back(placeFrom(checkpoints.back(), static_cast<int64_t>(checkpoints.size()) * SPAN));
    }
    const Known& checkpoint = checkpoints[wanted];
    const bool onward = lastAsked.offset >= checkpoint.offset && lastAsked.offset <= offset;
    const Known place = placeFrom(onward ? lastAsked : checkpoint, offset);
    if (offset < keptSize) lastAsked = place;
    return Place{place.line, offset - place.lineStart + 1};
}

}  // namespace align::explain
