// The registries' lists, best first, one row an entry of a set, each row's
// needs its set's: the kernels by their measured speed, the line scanners
// and the string-run scanners likewise (doc/performance.md has the
// figures). A row is there where its set is built, as its kind is.
#include "isa/registry.h"

#include <cstddef>

#include "table/kernel_lane_rows.h"

namespace align {

namespace {

// Each kernel's profile policy, by measurement:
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
#if ALIGN_BUILDS_AVX512
    {{"avx512", avx512::NEEDS}, KernelKind::avx512, avx512::LANES, avx512::NARROW_LANES, ProfilePolicy::lookupPerStep,
     MEMORY_POLICIES | policyBit(ProfilePolicy::lookupPerStep)},
#endif
#if ALIGN_BUILDS_AVX2
    {{"avx2", avx2::NEEDS}, KernelKind::avx2, avx2::LANES, avx2::NARROW_LANES, ProfilePolicy::cachePerSymbol,
     MEMORY_POLICIES},
#endif
#if ALIGN_BUILDS_SSE41
    {{"sse41", sse41::NEEDS}, KernelKind::sse41, sse41::LANES, sse41::NARROW_LANES, ProfilePolicy::cachePerSymbol,
     MEMORY_POLICIES},
#endif
#if ALIGN_BUILDS_SIMD128
    {{"simd128", simd128::NEEDS}, KernelKind::simd128, simd128::LANES, simd128::NARROW_LANES,
     ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
#endif
    {{"portable", portable::NEEDS}, KernelKind::portable, portable::LANES, portable::NARROW_LANES,
     ProfilePolicy::cachePerSymbol, MEMORY_POLICIES},
};

// Every vector scanner beats the word path, from a file and from a pipe,
// on the processors measured.
constexpr ScannerEntry SCANNERS[] = {
#if ALIGN_BUILDS_AVX512VBMI2 && ALIGN_WINDOW_SCANNERS
    {{"avx512vbmi2", avx512vbmi2::NEEDS}, ScannerKind::avx512vbmi2},
#endif
#if ALIGN_BUILDS_AVX2 && ALIGN_WINDOW_SCANNERS
    {{"avx2", avx2::NEEDS}, ScannerKind::avx2},
#endif
#if ALIGN_BUILDS_SSE2 && ALIGN_WINDOW_SCANNERS
    {{"sse2", sse2::NEEDS}, ScannerKind::sse2},
#endif
#if ALIGN_BUILDS_NEON && ALIGN_WINDOW_SCANNERS
    {{"neon", neon::NEEDS}, ScannerKind::neon},
#endif
#if ALIGN_BUILDS_SIMD128 && ALIGN_WINDOW_SCANNERS
    {{"simd128", simd128::NEEDS}, ScannerKind::simd128},
#endif
    {{"words", portable::NEEDS}, ScannerKind::words},
};

constexpr RunEntry RUNS[] = {
#if ALIGN_BUILDS_SSE2
    {{"sse2", sse2::NEEDS}, RunKind::sse2},
#endif
#if ALIGN_BUILDS_NEON
    {{"neon", neon::NEEDS}, RunKind::neon},
#endif
#if ALIGN_BUILDS_SIMD128
    {{"simd128", simd128::NEEDS}, RunKind::simd128},
#endif
    {{"bytes", portable::NEEDS}, RunKind::bytes},
};

static_assert(endsWithBaseline(KERNELS) && endsWithBaseline(SCANNERS) && endsWithBaseline(RUNS),
              "every registry's last entry runs anywhere");

// Whether each kind has one row: the kinds are 0 up to the last row's,
// the portable one, which each kind enumeration ends with (registry.h).
template <typename Entry, size_t N>
constexpr bool oneRowEachKind(const Entry (&entries)[N]) {
    const size_t kinds = static_cast<size_t>(entries[N - 1].kind) + 1;
    for (size_t kind = 0; kind < kinds; ++kind) {
        size_t rows = 0;
        for (const Entry& entry : entries) rows += static_cast<size_t>(entry.kind) == kind ? 1 : 0;
        if (rows != 1) return false;
    }
    return kinds == N;
}
static_assert(oneRowEachKind(KERNELS) && oneRowEachKind(SCANNERS) && oneRowEachKind(RUNS),
              "every kind has its one row in its registry");

static_assert(NARROW_STEPS <= lanes::MAX_LANE_LENGTH, "a short second string's lanes keep their values in 16 bits");
constexpr bool everyKernelFits() {
    for (const KernelEntry& kernel : KERNELS) {
        if (!lanes::lanesFit(kernel.lanes) || kernel.lanes > MAX_LANES) return false;
    }
    return true;
}
static_assert(everyKernelFits(), "every kernel's longest lane keeps its values in 16 bits");

}  // namespace

std::span<const KernelEntry> Kernels::entries() { return KERNELS; }
std::span<const ScannerEntry> LineScanners::entries() { return SCANNERS; }
std::span<const RunEntry> RunScanners::entries() { return RUNS; }

std::atomic<const KernelEntry*> Kernels::chosen;
std::atomic<const ScannerEntry*> LineScanners::chosen;
std::atomic<const RunEntry*> RunScanners::chosen;

int32_t lanesFor(const KernelEntry& kernel, int32_t n2) {
    return n2 - 1 <= kernel.narrowLanes * NARROW_STEPS ? kernel.narrowLanes : kernel.lanes;
}

}  // namespace align
