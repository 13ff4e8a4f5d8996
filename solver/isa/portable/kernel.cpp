// The portable kernel, for any processor: the lane rows in the compiler's
// generic vectors, which become SSE2 on x86-64 and NEON on aarch64, with
// the saturating addition and the lane shift by those where they are the
// baseline. The lanes' prefix minimums are independent, so even without
// vector instructions nothing waits on the cell to its left.
#include "isa/portable/set.h"
#include "table/kernel_lane_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace align::portable {

namespace {

struct Isa : lanes::LaneShifts<Lanes8> {
    static void addSaturated(const Lanes8& a, const Lanes8& b, Lanes8& sum) {
#if defined(__SSE2__)
        sum = reinterpret_cast<Lanes8>(_mm_adds_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#elif defined(__ARM_NEON)
        sum = reinterpret_cast<Lanes8>(vqaddq_s16(reinterpret_cast<int16x8_t>(a), reinterpret_cast<int16x8_t>(b)));
#else
        // A sum that wraps below its first term, where the second is
        // positive, passed the top.
        const Lanes8 wrapped = a + b;
        sum = ((b > 0) & (wrapped < a)) ? Lanes8{} + LANE_TOP : wrapped;
#endif
    }
    // SSE2 has no word shuffle of two registers, which GCC then builds lane
    // by lane: two byte shifts and an or instead. NEON's ext is one.
    template <int32_t H>
    static Lanes8 alignLanes(const Lanes8& before, const Lanes8& part) {
#if defined(__SSE2__)
        constexpr int BYTES = 2 * H;
        return reinterpret_cast<Lanes8>(_mm_or_si128(_mm_srli_si128(reinterpret_cast<__m128i>(before), 16 - BYTES),
                                                     _mm_slli_si128(reinterpret_cast<__m128i>(part), BYTES)));
#elif defined(__ARM_NEON)
        return reinterpret_cast<Lanes8>(
            vextq_s16(reinterpret_cast<int16x8_t>(before), reinterpret_cast<int16x8_t>(part), 8 - H));
#else
        return lanes::LaneShifts<Lanes8>::alignLanes<H>(before, part);
#endif
    }
};

void buildProfile(const CostModel& costs, int32_t symbol, const uint8_t* columnSymbols, const int16_t* columnGaps,
             int16_t* profile, int32_t count) {
    const uint8_t* const pairRow = costs.pairCost[symbol];
    const int32_t rowGap = costs.gapCost[symbol];
    for (int32_t e = 0; e < count; ++e) {
        profile[e] = static_cast<int16_t>(pairRow[columnSymbols[e]] - columnGaps[e] - rowGap);
    }
}

}  // namespace

void interior(const Problem& problem, AlignRows& rows, ProfilePolicy policy) {
    lanes::memoryProfileRows<Lanes8, 2, LANES, NARROW_LANES, Isa>(problem, rows, buildProfile, policy);
}

}  // namespace align::portable
