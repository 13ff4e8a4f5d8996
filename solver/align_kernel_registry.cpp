#include "align_kernels.h"

namespace align {

namespace {

// Best first: selection takes the first entry whose check passes.
constexpr KernelEntry KERNELS[] = {
#if ALIGN_X86_KERNELS
    {KernelKind::avx512, "avx512", hasAvx512, AVX512_LANES, interiorAvx512, ProfilePolicy::lookupPerStep,
     MEMORY_POLICIES | policyBit(ProfilePolicy::lookupPerStep)},
    {KernelKind::avx2, "avx2", hasAvx2, AVX2_LANES, interiorAvx2, ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
    {KernelKind::sse41, "sse41", hasSse41, SSE41_LANES, interiorSse41, ProfilePolicy::cachePerSymbol,
     MEMORY_POLICIES},
#endif
    {KernelKind::portable, "portable", alwaysAvailable, PORTABLE_LANES, interiorPortable,
     ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
};

const KernelEntry* chosen;

}  // namespace

std::span<const KernelEntry> kernelRegistry() { return KERNELS; }

const KernelEntry& selectedKernel() {
    if (chosen == nullptr) {
        const KernelEntry* entry = KERNELS;
        while (!entry->available()) ++entry;  // the last entry runs anywhere
        chosen = entry;
    }
    return *chosen;
}

void forceKernel(const KernelEntry& kernel) { chosen = &kernel; }

void resetKernelChoice() { chosen = nullptr; }

}  // namespace align
