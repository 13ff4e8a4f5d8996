/*
 * Holds the kernels in order of preference, tests which of them this processor can run and
 * dispatches to the one asked for. The choice is made on first use and kept in one shared pointer,
 * which forceKernel and resetKernelChoice overwrite.
 */
#include "align_kernels.h"

namespace align {

namespace {

// Best first: selection takes the first entry whose check passes.
constexpr KernelEntry KERNELS[] = {
#if ALIGN_X86_KERNELS
    {KernelKind::avx512, "avx512", AVX512_LANES, ProfilePolicy::lookupPerStep,
     MEMORY_POLICIES | policyBit(ProfilePolicy::lookupPerStep)},
    {KernelKind::avx2, "avx2", AVX2_LANES, ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
    {KernelKind::sse41, "sse41", SSE41_LANES, ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
#endif
    {KernelKind::portable, "portable", PORTABLE_LANES, ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
};

// Null means not chosen yet, which is also how static storage starts it.
const KernelEntry* chosen;

}  // namespace

std::span<const KernelEntry> kernelRegistry() { return KERNELS; }

// On other targets the x86 kinds answer false without naming checks that are declared only for
// x86.
bool kernelAvailable(const KernelEntry& kernel) {
    switch (kernel.kind) {
#if ALIGN_X86_KERNELS
        case KernelKind::avx512: return hasAvx512();
        case KernelKind::avx2: return hasAvx2();
        case KernelKind::sse41: return hasSse41();
#else
        case KernelKind::avx512:
        case KernelKind::avx2:
        case KernelKind::sse41: return false;
#endif
        case KernelKind::portable: return true;
    }
    return false;
}

// Does not test availability: the entry must be one for which kernelAvailable holds, or its
// instructions may fault.
void runKernel(const KernelEntry& kernel, AlignRows& rows) {
    switch (kernel.kind) {
#if ALIGN_X86_KERNELS
        case KernelKind::avx512: interiorAvx512(rows, kernel.policy); return;
        case KernelKind::avx2: interiorAvx2(rows, kernel.policy); return;
        case KernelKind::sse41: interiorSse41(rows, kernel.policy); return;
#else
        case KernelKind::avx512:
        case KernelKind::avx2:
        case KernelKind::sse41: break;
#endif
        case KernelKind::portable: interiorPortable(rows, kernel.policy); return;
    }
}

const KernelEntry& selectedKernel() {
    if (chosen == nullptr) {
        const KernelEntry* entry = KERNELS;
        while (!kernelAvailable(*entry)) ++entry;  // the last entry runs anywhere
        chosen = entry;
    }
    return *chosen;
}

// Keeps the entry's address, so the entry must outlive its use as the choice; availability is not
// checked here.
void forceKernel(const KernelEntry& kernel) { chosen = &kernel; }

void resetKernelChoice() { chosen = nullptr; }

}  // namespace align
