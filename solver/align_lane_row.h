// One interior row in sixteen 16-bit lanes, written once with the compiler's
// generic vectors; each kernel file compiles it for its own instruction set
// and register width (AVX2: one 32-byte register a step; SSE4.1, SSE2, NEON:
// two of 16 bytes). The per-row work on the 32-bit bases takes all sixteen
// lanes at once, in whatever registers the target has.
//
// A lane holds its values as differences from a 32-bit base of its own, so
// that 16 bits suffice although R reaches -521,475. For row i the base of
// lane k is R[i-1][e] + LANE_BASE_OFFSET, e the lane's last column: the
// previous row's true value there, which the row reads first, so the step to
// the new base is one subtraction a step.
//
// Why every value fits (R as in align_table.h, columns j >= 2, the padding
// columns past n2 included: they are columns of gap cost 0):
// 1. Interior rows do not rise: R[i][j] <= R[i][j-1] and R[i][j] <= R[i-1][j]
//    (the prefix minimum, and its third term).
// 2. Across a lane of w columns an interior row spans at most 510 (w - 1):
//    D[i][j] - D[i][j+1] <= 255 (if D[i][j+1] comes diagonally, D[i][j] is at
//    most D[i-1][j] + gapCost(a); horizontally it is not below D[i][j];
//    vertically the difference is at most that of the row above, and row 1
//    never decreases), and G grows by at most 255 a column. With w = 64
//    (MAX_STEPS) that is 32,130. Row 1 spans at most 255 (w - 1) up and 4950
//    down (its increments 100 - best exceed the gap cost at most at the 100
//    strict drops of best, by 0 + 1 + ... + 99 in all).
// 3. A row descends from the one above by at most 5460:
//    R[i-1][j] - R[i][j] = D[i-1][j] - D[i][j] + gapCost(a), and
//    D[i-1][j] - D[i][j] is at most 255 for i >= 3 (by the three moves, as in
//    2, from column 1, which never decreases); for i = 2 the horizontal case
//    adds what row 1's increments exceed the gap costs by (4950 in all) and
//    the 255 by which its second cell may sit above the standing D[1][1].
// So relative to the base, with the offset 16384: the previous row's values
// lie in [-16384 - 4950, 15746], every diagonal term and minimum in
// [-16384 - 5715, 16511], and nothing counts above that. Only lane 0's first
// diagonal, R[i-1][1], can lie anywhere above; clamped to DIAG_LIMIT it
// still loses to the column above, as the true value does. The 32-bit
// carries are clamped to LANE_TOP the same way. So 16-bit arithmetic is
// exact here for every valid input, and no lane needs a wider retry.
#pragma once
#include <cstddef>
#include <cstring>

#include "align_table.h"

// The vectors never cross a call that is not inlined (the helpers take
// them by reference), so the ABI warning that targets without the wide
// registers would give for their results does not apply. (GCC gives it at
// the end of the including file, so it stays off there.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace align::lanes {

constexpr int16_t LANE_BASE_OFFSET = 16384;
constexpr int32_t MAX_PROFILE = 255;  // the highest profile value
constexpr int32_t DIAG_LIMIT = LANE_TOP - MAX_PROFILE;

#define ALIGN_LANES_INLINE __attribute__((always_inline)) inline

// The register shapes a kernel may compile the row for; Lanes16 also holds
// all the lanes for the per-row work, WideLanes their 32-bit values.
using Lanes8 = int16_t __attribute__((vector_size(16)));
using Lanes16 = int16_t __attribute__((vector_size(32)));

using WideLanes = int32_t __attribute__((vector_size(LANES * sizeof(int32_t))));

ALIGN_LANES_INLINE WideLanes loadWide(const int32_t* p) {
    WideLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ALIGN_LANES_INLINE void storeWide(int32_t* p, const WideLanes& v) {
    std::memcpy(p, &v, sizeof v);
}

ALIGN_LANES_INLINE WideLanes least(const WideLanes& a, const WideLanes& b) {
    return a < b ? a : b;
}

ALIGN_LANES_INLINE WideLanes splatWide(int32_t value) { return WideLanes{} + value; }

// Lane k takes lane k - 1's value; lane 0 takes `first`.
ALIGN_LANES_INLINE WideLanes shiftUp(const WideLanes& v, int32_t first) {
    return __builtin_shufflevector(v, splatWide(first), 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                   12, 13, 14);
}

// Each lane's least value of itself and the lanes before.
ALIGN_LANES_INLINE WideLanes prefixLeast(const WideLanes& lanes) {
    const WideLanes top = splatWide(INT32_MAX);
    WideLanes v = lanes;
    v = least(v, __builtin_shufflevector(v, top, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                         13, 14));
    v = least(v, __builtin_shufflevector(v, top, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                         12, 13));
    v = least(v, __builtin_shufflevector(v, top, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                         10, 11));
    return least(v, __builtin_shufflevector(v, top, 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3,
                                            4, 5, 6, 7));
}

template <typename V>
ALIGN_LANES_INLINE V load(const int16_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
ALIGN_LANES_INLINE void store(int16_t* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

template <typename V>
ALIGN_LANES_INLINE V least(const V& a, const V& b) {
    return a < b ? a : b;
}

// One step of a register's worth of lanes at element e: gives `up`.
template <typename V>
struct LaneStep {
    const int16_t* prevLocal;
    const int16_t* profile;
    int16_t* curLocal;
    V carry;
    V shift;

    ALIGN_LANES_INLINE V operator()(int32_t e, const V& diag, V& local) const {
        const V up = least(load<V>(prevLocal + e), carry) - shift;
        local = least(local, least(diag + load<V>(profile + e), up));
        store(curLocal + e, local);
        return up;
    }
};

// For each step t of the row, in every lane:
//   up = min(prevLocal[t], prevCarry) - delta   (the previous row, re-based)
//   local = min(local, diag + profile[t], up); curLocal[t] = local; diag = up
// then the carries of the new row, as a running minimum over the lanes. The
// lanes are independent within a row, so a register's worth of them runs
// the whole row before the next.
template <typename V>
ALIGN_LANES_INLINE void laneRow(AlignRows& rows, int32_t row, const int16_t* profile) {
    constexpr int32_t WIDTH = int32_t{sizeof(V)} / int32_t{sizeof(int16_t)};
    const int32_t prev = row ^ 1;
    const int32_t end = rows.steps * LANES;
    const int16_t* prevLocal = rows.local[prev];
    const int16_t* prevCarry = rows.carry[prev];
    int16_t* curLocal = rows.local[row];

    // New bases: the previous row's true value in each lane's last column.
    const Lanes16 carryAll = load<Lanes16>(prevCarry);
    const Lanes16 deltaAll = least(load<Lanes16>(prevLocal + end - LANES), carryAll) +
                             (Lanes16{} + LANE_BASE_OFFSET);
    const WideLanes base = loadWide(rows.base) + __builtin_convertvector(deltaAll, WideLanes);
    storeWide(rows.base, base);
    alignas(32) int16_t delta[LANES];
    store(delta, deltaAll);
    // Each lane's first diagonal is the previous row's value in the last
    // column of the lane before, lane 0's the previous row's first column.
    const WideLanes diagWide =
        shiftUp(base - splatWide(LANE_BASE_OFFSET), rows.rowFirst[prev]) - base;
    alignas(32) int16_t firstDiag[LANES];
    store(firstDiag, __builtin_convertvector(least(diagWide, splatWide(DIAG_LIMIT)), Lanes16));

    alignas(32) int16_t last[LANES] = {};  // every part fills its lanes
    for (int32_t part = 0; part < LANES; part += WIDTH) {
        const V carry = load<V>(prevCarry + part);
        const V shift = load<V>(delta + part);
        V diag = load<V>(firstDiag + part);
        V local = V{} + LANE_TOP;
        const LaneStep<V> step{prevLocal, profile, curLocal, carry, shift};
        // Four steps a turn, so that each `up` becomes the next diagonal
        // without a copy.
        int32_t e = part;
        for (; e + 3 * LANES < end; e += 4 * LANES) {
            const V up1 = step(e, diag, local);
            const V up2 = step(e + LANES, up1, local);
            const V up3 = step(e + 2 * LANES, up2, local);
            diag = step(e + 3 * LANES, up3, local);
        }
        for (; e < end; e += LANES) diag = step(e, diag, local);
        store(last + part, local);
    }

    const WideLanes lastTrue = base + __builtin_convertvector(load<Lanes16>(last), WideLanes);
    const WideLanes carry = prefixLeast(shiftUp(lastTrue, rows.rowFirst[row])) - base;
    store(rows.carry[row], __builtin_convertvector(least(carry, splatWide(LANE_TOP)), Lanes16));
}

#undef ALIGN_LANES_INLINE

}  // namespace align::lanes
