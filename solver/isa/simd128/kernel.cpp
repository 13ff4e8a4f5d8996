// The SIMD128 kernel: the lane rows in 32 lanes, two groups of two 16-byte
// registers (or one register's eight for a short second string), with
// SIMD128's saturating addition (the compiler's generic vectors have none)
// and its shuffles for the lane shifts, each row's profile built 16
// symbols at a time by swizzles of the pair row.
#include "isa/simd128/set.h"

#if ALIGN_BUILDS_SIMD128
#include <wasm_simd128.h>

#include "table/kernel_lane_rows.h"

namespace align::simd128 {

namespace {

struct Isa : lanes::LaneShifts<Lanes8> {
    static void addSaturated(const Lanes8& a, const Lanes8& b, Lanes8& sum) {
        sum = reinterpret_cast<Lanes8>(wasm_i16x8_add_sat(reinterpret_cast<v128_t>(a), reinterpret_cast<v128_t>(b)));
    }
};

// A swizzle gives 0 for an index from 16 on, so each of the pair row's
// three 16-byte tables is looked up with the symbols moved down to it, and
// the three ored: only the table that holds a symbol gives it a cost.
void buildProfile(const CostModel& costs, int32_t symbol, const uint8_t* columnSymbols, const int16_t* columnGaps,
                  int16_t* profile, int32_t count) {
    const uint8_t* const pairRow = costs.pairCost[symbol];
    const v128_t t0 = wasm_v128_load(pairRow);
    const v128_t t1 = wasm_v128_load(pairRow + SHUFFLE_TABLE_BYTES);
    const v128_t t2 = wasm_v128_load(pairRow + std::ptrdiff_t{2} * SHUFFLE_TABLE_BYTES);
    const v128_t tableBytes = wasm_i8x16_splat(SHUFFLE_TABLE_BYTES);
    const v128_t rowGap = wasm_i16x8_splat(costs.gapCost[symbol]);
    for (int32_t j = 0; j < count; j += 16) {
        const v128_t s0 = wasm_v128_load(columnSymbols + j);
        const v128_t s1 = wasm_i8x16_sub(s0, tableBytes);
        const v128_t s2 = wasm_i8x16_sub(s1, tableBytes);
        const v128_t pairs =
            wasm_v128_or(wasm_v128_or(wasm_i8x16_swizzle(t0, s0), wasm_i8x16_swizzle(t1, s1)), wasm_i8x16_swizzle(t2, s2));
        const v128_t halves[2] = {wasm_u16x8_extend_low_u8x16(pairs), wasm_u16x8_extend_high_u8x16(pairs)};
        for (int32_t half = 0; half < 2; ++half) {
            const std::ptrdiff_t at = j + std::ptrdiff_t{8} * half;
            const v128_t gaps = wasm_v128_load(columnGaps + at);
            wasm_v128_store(profile + at, wasm_i16x8_sub(wasm_i16x8_sub(halves[half], gaps), rowGap));
        }
    }
}

}  // namespace

void interior(const Problem& problem, AlignRows& rows, ProfilePolicy policy) {
    lanes::memoryProfileRows<Lanes8, 2, LANES, NARROW_LANES, Isa>(problem, rows, buildProfile, policy);
}

}  // namespace align::simd128

#endif
