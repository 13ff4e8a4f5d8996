#include "align_kernels.h"

namespace align {

namespace {

// Best first: selection takes the first entry whose check passes.
constexpr KernelEntry KERNELS[] = {
#if ALIGN_X86_KERNELS
    {KernelKind::avx2, "avx2", hasAvx2, rowKernelAvx2, profileAvx2, ProfilePolicy::cachePerSymbol},
    {KernelKind::sse41, "sse41", hasSse41, rowKernelSse41, profileSse41,
     ProfilePolicy::cachePerSymbol},
#endif
    {KernelKind::portable, "portable", alwaysAvailable, rowKernelPortable, profilePortable,
     ProfilePolicy::cachePerSymbol},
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
