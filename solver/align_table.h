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
//
// Columns 2..n2 of a row are striped over LANES lanes: lane k holds the
// `steps` consecutive columns from 2 + k * steps, element t * LANES + k; the
// columns past n2 that fill the last lanes continue the row with gap cost 0.
// Each lane runs its own prefix minimum (`local`); a lane's true values are
// min(local, carry[k]), carry[k] being the least value of the lanes before it
// (the row's first column included), applied when the next row reads them.
// Lane values are 16-bit differences from a 32-bit base of their lane
// (`base`), which every row moves; align_lane_row.h proves that they fit.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cost_model.h"
#include "runtime/own_frame.h"

namespace align {

constexpr int32_t TABLE_SIZE = STRING_CAPACITY + 1;
constexpr int32_t LANES = 16;
constexpr int32_t MAX_STEPS = (MAX_STRING_LENGTH - 1 + LANES - 1) / LANES;  // 64
constexpr int32_t STRIPED_SIZE = MAX_STEPS * LANES + 32;  // profile builders run past the end
constexpr int16_t LANE_TOP = INT16_MAX;  // above every lane value that can count

struct AlignRows {
    int32_t column[TABLE_SIZE];          // D[i][1]
    int32_t gapPrefix[TABLE_SIZE];       // G[j]
    int32_t firstRowEnd;                 // D[1][n2] as the first-row pass left it
    int32_t rowOffset;                   // C[i] of the last row filled
    int32_t steps;                       // columns per lane
    int32_t rowFirst[2];                 // R[i][1] of rows i-1 and i
    alignas(64) int32_t base[LANES];     // each lane's base in the last row filled
    alignas(32) int16_t carry[2][LANES];
    alignas(32) int16_t local[2][STRIPED_SIZE];
    alignas(32) uint8_t columnSymbol[STRIPED_SIZE];  // symbolIndex(b_j), striped
    alignas(32) int16_t columnGap[STRIPED_SIZE];     // gapCost(b_j), striped
    int32_t profileSymbol;               // whose profile is in profile[0], or -1
    uint64_t profileReady;               // one bit per symbol, for cached profiles
    // Last, so that the pages touched lie together.
    alignas(32) int16_t profile[SYMBOL_COUNT][STRIPED_SIZE];
};

extern AlignRows alignRows;

ALIGN_OWN_FRAME void fillBorder();
ALIGN_OWN_FRAME void fillInterior();
int32_t resultCell();                 // D[n1][n2]
int32_t lastRowCell(int32_t j);       // D[n1][j] for n1 >= 2 and 2 <= j <= n2

inline int32_t minOfThree(int32_t a, int32_t b, int32_t c) {
    int32_t least = a;
    if (b < least) least = b;
    if (c < least) least = c;
    return least;
}

// The true value R of element e of a striped row: its lane's base plus its
// lane's own minimum or the carry from the lanes before, whichever is less.
inline int32_t stripedValue(const AlignRows& rows, int32_t row, int32_t e) {
    const int32_t lane = e % LANES;
    const int16_t value = rows.local[row][e];
    const int16_t carry = rows.carry[row][lane];
    return rows.base[lane] + (value < carry ? value : carry);
}

inline int32_t stripedIndex(int32_t j, int32_t steps) {
    const int32_t p = j - 2;
    return p % steps * LANES + p / steps;
}

// Interior row `row` (its parity: 0 or 1) from the other one: the lanes'
// bases, `local` and `carry` of the row, from the previous row's and
// `profile`, with rowFirst of both rows set. align_lane_row.h has the steps.
using RowKernel = void (*)(AlignRows& rows, int32_t row, const int16_t* profile);
// profile[0..count) of a symbol: pairRow[symbols[e]] - gaps[e] - rowGap.
using ProfileBuilder = void (*)(const uint8_t* pairRow, const uint8_t* symbols,
                                const int16_t* gaps, int32_t rowGap, int16_t* profile,
                                int32_t count);

}  // namespace align
