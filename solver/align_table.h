// The alignment passes. D[i][j] follows the table rules: row 0 and column 0
// hold 0, row 1 and column 1 the border rule (DEFAULT_COST and a running best
// pair cost), the interior the least of the three classic moves.
//
// Only the answer D[n1][n2] is needed, so the passes keep the first column,
// two rolling rows and pair profiles, not the whole table. Row i is held as
// R[i][j] = D[i][j] - G[j] - C[i], G[j] being the running sum of the second
// string's gap costs and C[i] that of the first string's from its second
// symbol on. In that form a row is a prefix minimum:
//   R[i][j] = min(R[i][j-1], R[i-1][j-1] + profile_a[j], R[i-1][j])
// with profile_a[j] = pairCost(a, b_j) - gapCost(b_j) - gapCost(a), a the
// row's symbol. This is exact in integers, so every answer equals the table's.
#pragma once
#include <cstdint>

#include "cost_model.h"
#include "runtime/program.h"

namespace align {

constexpr int32_t TABLE_SIZE = STRING_CAPACITY + 1;
constexpr int32_t ROW_STRIDE = STRING_CAPACITY + 32;  // vector loads may run past n2

struct AlignRows {
    int32_t column[TABLE_SIZE];    // D[i][1]
    int32_t gapPrefix[ROW_STRIDE];  // G[j]
    int32_t firstRowEnd;           // D[1][n2] as the first-row pass left it
    int32_t rowOffset;             // C[i] of the last row filled
    alignas(32) int32_t row[2][ROW_STRIDE];                    // R of rows i-1 and i
    alignas(32) int16_t profile[SYMBOL_COUNT][ROW_STRIDE];
    alignas(32) uint8_t columnSymbol[ROW_STRIDE];              // symbolIndex(b_j)
    alignas(32) int16_t columnGap[ROW_STRIDE];                 // gapCost(b_j)
    uint64_t profileReady;         // one bit per symbol
};

extern AlignRows alignRows;

ALIGN_OWN_FRAME void fillBorder();
ALIGN_OWN_FRAME void fillInterior();
int32_t resultCell();  // D[n1][n2]

inline int32_t minOfThree(int32_t a, int32_t b, int32_t c) {
    int32_t t = a;
    if (b < t) t = b;
    if (c < t) t = c;
    return t;
}

// One interior row: cur[2..n2] from prev[1..n2] and cur[1]. May write up to
// 15 cells past n2.
using RowKernel = void (*)(const int32_t* prev, int32_t* cur, const int16_t* profile, int32_t n2);
// profile[1..n2] of a symbol: pairRow[symbols[j]] - gaps[j] - rowGap.
using ProfileBuilder = void (*)(const uint8_t* pairRow, const uint8_t* symbols,
                                const int16_t* gaps, int32_t rowGap, int16_t* profile,
                                int32_t n2);

struct Kernel {
    RowKernel row;
    ProfileBuilder profile;
};

enum class KernelKind : uint8_t { scalar, sse41, avx2 };

bool kernelAvailable(KernelKind kind);
Kernel kernelFor(KernelKind kind);
// The widest kernel this processor runs, chosen once; tests may force one.
KernelKind selectedKernel();
void forceKernel(KernelKind kind);

}  // namespace align
