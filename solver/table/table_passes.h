// The alignment passes. The table D[i][j] has three rules: row 0 and
// column 0 hold 0, row 1 and column 1 follow the border rule
// (BORDER_CONSTANT and a running best pair cost), and an interior cell is
// the least of three moves (the two symbols aligned, or either one left
// unmatched).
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
// Columns 2..n2 of a row are striped over the kernel's `lanes` lanes: lane k
// holds the `steps` consecutive columns from 2 + k * steps, element
// t * lanes + k; the columns past n2 that fill the last lanes continue the
// row as columns of the symbol '0' (any column of a valid cost model keeps
// the lanes' bounds, and their values are not used). Each lane runs its own prefix minimum
// (`local`); a lane's true values are min(local, carry[k]), carry[k] being
// the true value in the column before the lane, applied when the next row
// reads them. Lane values are 16-bit differences from a 32-bit base of their
// lane, which every row moves; kernel_lane_rows.h proves that they fit.
//
// The arrays are each sized for this problem's strings, so a short problem
// touches few pages; an empty string touches none. They lie in the memory
// the run lends the rows (lendRowMemory: the program's, on the pages the
// statement's reading has touched already) as far as they fit there, the
// border's first, then the stripes with the profiles; what does not fit
// lies at the start of the rows' own memory (ownRowMemory(),
// problem_state.h), ROW_BLOCK_BYTES, which holds them all.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/frame.h"
#include "solver/problem.h"

namespace align {

// The border rule's constant: the default cost itself (problem.h). Its
// running best pair cost starts there, and a drop of the best adds
// BORDER_CONSTANT less the best before it.
constexpr uint8_t BORDER_CONSTANT = DEFAULT_COST;

constexpr int32_t TABLE_SIZE = STRING_CAPACITY + 1;
constexpr int32_t MAX_LANES = 64;
// The lanes of one 16-byte register, which a kernel of such registers runs
// a short second string in (NARROW_STEPS, isa/registry.h).
constexpr int32_t LANES_OF_16_BYTES = 16 / int32_t{sizeof(int16_t)};
constexpr int16_t LANE_TOP = INT16_MAX;  // above every lane value that can count
// The block's arrays each start on a 64-byte line. The border's three hold
// a 32-bit value a row or a column; the striped ones (two rows, the column
// gaps, the column symbols at a byte each, a profile per symbol) a 16-bit
// value a striped column, each a whole number of lines of
// ELEMENTS_PER_LINE, of which the longest second string has at most
// MAX_STRIPED for any kernel's lanes.
constexpr int32_t LINE_BYTES = 64;
constexpr int32_t ELEMENTS_PER_LINE = LINE_BYTES / 2;  // int16 elements
constexpr int32_t MAX_STRIPED =
    (MAX_STRING_LENGTH - 1 + MAX_LANES - 1 + ELEMENTS_PER_LINE - 1) / ELEMENTS_PER_LINE * ELEMENTS_PER_LINE;
constexpr int32_t BORDER_ARRAY_BYTES = (TABLE_SIZE * 4 + LINE_BYTES - 1) / LINE_BYTES * LINE_BYTES;
constexpr int32_t ROW_BLOCK_BYTES = 3 * BORDER_ARRAY_BYTES + (4 + SYMBOL_COUNT) * MAX_STRIPED * 2;

constexpr size_t PAGE_BYTES = 4096;

struct AlignRows {
    // The memory lent for this run's arrays (lendRowMemory), or nullptr.
    uint8_t* lent;
    uintptr_t lentBytes;
    // Where the border's arrays start, and the end of the memory they lie in.
    uint8_t* block;
    uint8_t* blockEnd;
    // fillBorder
    int32_t* column;      // D[i][1], i = 0..n1
    int32_t* gapPrefix;   // G[j], j = 0..n2
    int32_t* firstRow;    // R[1][j], j = 2..n2
    int32_t firstRowEnd;  // D[1][n2] as the first-row pass left it
    int32_t borderBytes;  // the bytes the border's arrays take from `block` on
    // fillInterior
    int32_t lanes;
    int32_t steps;                // columns per lane
    int16_t* local[2];            // rows of parity 0 and 1, striped
    uint8_t* columnSymbol;        // symbolIndex(b_j), striped
    int16_t* columnGap;           // gapCost(b_j), striped
    int16_t* profiles;            // one profile, or one per symbol
    int32_t profileStride;        // elements from one symbol's profile to the next
    int32_t profileSymbol;        // whose profile a single one holds, or -1
    uint64_t profileReady;        // one bit per symbol, for cached profiles
    uint8_t profileSlot[SYMBOL_COUNT];  // where a symbol's cached profile stands, in strides
    int32_t rowOffset;            // C[i] of the last row filled
    // Told each interior row i once it is filled and kept as the last row
    // (rowCell); nullptr: nothing told (the program).
    void (*rowFilled)(int32_t i);
    int32_t rowFirst[2];          // R[i][1] of the rows of parity 0 and 1
    alignas(64) int32_t base[MAX_LANES];      // each lane's base in the last row filled
    alignas(64) int16_t carry[2][MAX_LANES];  // [1]: row 1's; [n1 & 1]: the last row's
    alignas(64) int16_t nextShift[MAX_LANES];  // row 2's bases less row 1's
    alignas(64) int16_t nextSpread[MAX_LANES];  // row 2's bases: lane k - 1's less lane k's
};

// Lends the rows `bytes` of memory at `memory` (any alignment) for the
// arrays of the passes that follow, or none (nullptr): from the next
// fillBorder on they lie there as far as they fit. The memory is the rows'
// until the next lending.
void lendRowMemory(uint8_t* memory, uintptr_t bytes);
static_assert(SYMBOL_COUNT <= int32_t{8 * sizeof(AlignRows::profileReady)}, "profileReady holds one bit per symbol");

ALIGN_OWN_FRAME void fillBorder();
ALIGN_OWN_FRAME void fillInterior();
int32_t resultCell();                 // D[n1][n2]
int32_t lastRowCell(int32_t j);       // D[n1][j] for n1 >= 2 and 2 <= j <= n2
int32_t rowCell(int32_t i, int32_t j);  // the same of row i, the last row kept

inline int32_t stripedIndex(int32_t j, int32_t steps, int32_t lanes) {
    const int32_t p = j - 2;
    return p % steps * lanes + p / steps;
}

// The true value R of element e of a striped row: its lane's base plus its
// lane's own minimum or the carry from the lanes before, whichever is less.
inline int32_t stripedValue(const AlignRows& rows, int32_t row, int32_t e) {
    const int32_t lane = e % rows.lanes;
    const int16_t value = rows.local[row][e];
    const int16_t carry = rows.carry[row][lane];
    return rows.base[lane] + (value < carry ? value : carry);
}

// How a kernel gets the pair profile of a row's symbol: the registry names
// each kernel's and why; the tests run every kernel under every policy it
// has.
enum class ProfilePolicy : uint8_t {
    cachePerSymbol,  // one profile per symbol, built when first needed
    rebuildPerRow,   // one profile, rebuilt when the row's symbol changes
    lookupPerStep,   // each step looks its profile up in the row's cost table
};
constexpr uint8_t policyBit(ProfilePolicy policy) { return static_cast<uint8_t>(1U << static_cast<uint8_t>(policy)); }
constexpr uint8_t MEMORY_POLICIES = policyBit(ProfilePolicy::cachePerSymbol) | policyBit(ProfilePolicy::rebuildPerRow);

// The profile of the row symbol `symbol` (an index), elements 0..count of
// the striped row: pairCost(symbol, columnSymbol[e]) - columnGap[e] -
// gapCost(symbol). A builder may write on to the striped arrays' next
// whole line.
using ProfileBuilder = void (*)(const CostModel& costs, int32_t symbol, const uint8_t* columnSymbols,
                                const int16_t* columnGaps, int16_t* profile, int32_t count);

}  // namespace align
