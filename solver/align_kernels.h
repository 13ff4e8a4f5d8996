// The row kernels: one registry, best first. The interior takes the first
// entry whose check passes on this processor, chosen once, when there is an
// interior to fill; the tests, the fuzz target and the benchmark run every
// entry the processor can run.
//
// To add a kernel: write its row kernel and profile builder in a file of its
// own (named for its processor when it needs one, its body guarded by that
// processor's macro); a row kernel for another instruction set can be the
// shared lane row, lanes::laneRow<Lanes8 or Lanes16> (align_lane_row.h),
// under that set's target attribute. Give it a KernelKind, declare it and
// its check below, add the file to the solver's sources and one row to
// KERNELS in align_kernel_registry.cpp, in its place by speed. Every user of
// the registry picks it up from there.
#pragma once
#include <cstdint>
#include <span>

#include "align_table.h"

#if defined(__x86_64__) || defined(__i386__)
#define ALIGN_X86_KERNELS 1
#endif

namespace align {

enum class KernelKind : uint8_t { avx2, sse41, portable };

// How the interior gets the pair profile of a row's symbol. On the largest
// problem caching costs 23 more page faults and saves 0.63 M instructions
// of rebuilding with the AVX2 builder (in wall time the two came out within
// 3 % of each other); building all the first string's profiles before the
// rows touches the same pages for no fewer instructions. Rebuilding stays
// for a kernel whose pages would cost more than its rebuilding; the tests
// run every kernel under both.
enum class ProfilePolicy : uint8_t {
    cachePerSymbol,  // one profile per symbol, built when first needed
    rebuildPerRow,   // one profile, rebuilt when the row's symbol changes
};

struct KernelEntry {
    KernelKind kind;
    const char* name;
    bool (*available)();  // whether this processor runs it
    RowKernel row;
    ProfileBuilder profile;
    ProfilePolicy policy;
};

std::span<const KernelEntry> kernelRegistry();
// The first available entry, chosen on the first call; tests may force one.
const KernelEntry& selectedKernel();
void forceKernel(const KernelEntry& kernel);
void resetKernelChoice();  // the next use chooses again

bool alwaysAvailable();
void rowKernelPortable(AlignRows& rows, int32_t row, const int16_t* profile);
void profilePortable(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                     int32_t rowGap, int16_t* profile, int32_t count);

#if ALIGN_X86_KERNELS
bool hasSse41();
bool hasAvx2();
void rowKernelSse41(AlignRows& rows, int32_t row, const int16_t* profile);
void profileSse41(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                  int32_t rowGap, int16_t* profile, int32_t count);
void rowKernelAvx2(AlignRows& rows, int32_t row, const int16_t* profile);
void profileAvx2(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                 int32_t rowGap, int16_t* profile, int32_t count);
#endif

}  // namespace align
