// The call stack of a WebAssembly module, from its host: the code offsets
// of the calls of the frames on the stack, which the host's stack trace
// gives (the import align.callSites), laid out in memory as the failure
// report walks frames (runtime/frame.h, os.h). The wasm frame k from the
// bottom of the stack is the address of chain[2 (MOST_FRAMES - 1 - k)]:
// its first word the frame of its caller (the next pair up), its second
// the offset of the call in that caller. A frame's place depends only on
// how deep it stands, so the driver's frame, taken at the start of a run,
// is still its own when the chain is taken again at a failure.
#include <cstdint>

#include "os.h"

namespace align {

namespace {

// More than a report walks (257 lines) and the frames above and below it.
constexpr int32_t MOST_FRAMES = 320;
uintptr_t chain[2 * MOST_FRAMES];
uint32_t sites[MOST_FRAMES];

// Where the caller of the routine that asks stands among the sites, the
// innermost first: takeChain's call of the import, the call of takeChain
// in osCallerFrame or osReturnAddress, their call in the asking routine,
// and the call of that routine in its caller.
constexpr int32_t CALLER = 3;

uintptr_t frameAt(int32_t fromBottom) {
    return reinterpret_cast<uintptr_t>(&chain[2 * (MOST_FRAMES - 1 - fromBottom)]);
}

}  // namespace

}  // namespace align

// Fills `sites` with the code offsets of the wasm frames on the stack, the
// innermost first (the caller of the import), at most `most`; their count.
extern "C" __attribute__((import_module("align"), import_name("callSites"))) int32_t alignCallSites(uint32_t* sites,
                                                                                                      int32_t most);

namespace align {

namespace {

// The chain as the stack stands: the count of the sites.
__attribute__((noinline)) int32_t takeChain() {
    const int32_t count = alignCallSites(sites, MOST_FRAMES);
    // sites[0] is this routine's call of the import, sites[k] that of the
    // frame k - 1 below.
    for (int32_t k = 1; k < count; ++k) {
        const int32_t fromBottom = count - 1 - k;
        uintptr_t* const frame = &chain[2 * (MOST_FRAMES - 1 - fromBottom)];
        frame[0] = fromBottom > 0 ? frameAt(fromBottom - 1) : 0;
        frame[1] = k + 1 < count ? sites[k + 1] : 0;
    }
    return count;
}

}  // namespace

__attribute__((noinline)) uintptr_t osCallerFrame() {
    const int32_t count = takeChain();
    return CALLER < count ? frameAt(count - 1 - CALLER) : 0;
}

__attribute__((noinline)) uintptr_t osReturnAddress() {
    const int32_t count = takeChain();
    return CALLER < count ? sites[CALLER] : 0;
}

uintptr_t osLinkAddress(uintptr_t runtimeAddress) { return runtimeAddress; }

uintptr_t osStackFloor() { return reinterpret_cast<uintptr_t>(&chain[0]); }

}  // namespace align
