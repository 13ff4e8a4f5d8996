#include "kernel_registry.h"

#include <iterator>

#include "kernel_lane_rows.h"
#include "runtime/processor.h"

namespace align {

namespace {

// Best first: selection takes the first entry whose check passes. Each
// kernel's profile policy, by measurement (the README has the figures):
// - avx512: looked up per step, one word permute of the row's table a
//   step: no profile memory at all, where a cache touches two bytes a
//   column for each symbol of the first string for an interior hardly
//   faster.
// - avx2: cached; rebuilding each row costs about what the cache's pages
//   cost, so whole runs came out about even, and the cache runs fewer
//   instructions.
// - sse41, portable: cached; rebuilding each row takes several times as
//   long.
constexpr KernelEntry KERNELS[] = {
#if ALIGN_X86_KERNELS
    {KernelKind::avx512, "avx512", AVX512_LANES, AVX512_LANES, ProfilePolicy::lookupPerStep,
     MEMORY_POLICIES | policyBit(ProfilePolicy::lookupPerStep)},
    {KernelKind::avx2, "avx2", AVX2_LANES, AVX2_LANES, ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
    {KernelKind::sse41, "sse41", SSE41_LANES, LANES_OF_16_BYTES, ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
#endif
    {KernelKind::portable, "portable", PORTABLE_LANES, LANES_OF_16_BYTES, ProfilePolicy::cachePerSymbol,
     MEMORY_POLICIES},
};

static_assert(KERNELS[std::size(KERNELS) - 1].kind == KernelKind::portable, "the last entry runs anywhere");
static_assert(NARROW_STEPS <= lanes::MAX_LANE_LENGTH, "a short second string's lanes keep their values in 16 bits");
constexpr bool everyKernelFits() {
    for (const KernelEntry& kernel : KERNELS) {
        if (!lanes::lanesFit(kernel.lanes) || kernel.lanes > MAX_LANES) return false;
    }
    return true;
}
static_assert(everyKernelFits(), "every kernel's longest lane keeps its values in 16 bits");

// Below this many cells the portable kernel fills the interior in less time
// than a faster one and the processor queries it needs (two CPUID, 3 us
// each under a hypervisor). Measured in whole runs: the portable kernel
// wins by about 5 us at 100 x 100 cells, ties at 120 x 120 and loses by
// about 4 us at 150 x 150; see the README's figures.
constexpr int64_t SMALL_INTERIOR_CELLS = 12000;

const KernelEntry* chosen;

// The first available entry, chosen on the first call.
const KernelEntry& selectedKernel() {
    if (chosen == nullptr) {
        const KernelEntry* entry = KERNELS;
        while (!kernelAvailable(*entry)) ++entry;  // the last entry runs anywhere
        chosen = entry;
    }
    return *chosen;
}

}  // namespace

std::span<const KernelEntry> kernelRegistry() { return KERNELS; }

bool kernelAvailable(const KernelEntry& kernel) {
    switch (kernel.kind) {
#if ALIGN_X86_KERNELS
        case KernelKind::avx512: return processorFeatures().avx512;
        case KernelKind::avx2: return processorFeatures().avx2;
        case KernelKind::sse41: return processorFeatures().sse41;
#endif
        case KernelKind::portable: return true;
    }
    return false;
}

int32_t lanesFor(const KernelEntry& kernel, int32_t n2) {
    return n2 - 1 <= kernel.narrowLanes * NARROW_STEPS ? kernel.narrowLanes : kernel.lanes;
}

void runKernel(const KernelEntry& kernel, AlignRows& rows) {
    switch (kernel.kind) {
#if ALIGN_X86_KERNELS
        case KernelKind::avx512: interiorAvx512(rows, kernel.policy); return;
        case KernelKind::avx2: interiorAvx2(rows, kernel.policy); return;
        case KernelKind::sse41: interiorSse41(rows, kernel.policy); return;
#endif
        case KernelKind::portable: interiorPortable(rows, kernel.policy); return;
    }
}

const KernelEntry& kernelFor(int64_t cells) {
    if (chosen == nullptr && cells < SMALL_INTERIOR_CELLS && !processorFeaturesKnown()) {
        return KERNELS[std::size(KERNELS) - 1];
    }
    return selectedKernel();
}

void forceKernel(const KernelEntry& kernel) { chosen = &kernel; }

void resetKernelChoice() { chosen = nullptr; }

}  // namespace align
