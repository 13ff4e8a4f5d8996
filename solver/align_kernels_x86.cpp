// Vector kernels for x86, chosen at run time: the lane row compiled for
// SSE4.1 and for AVX2 (sixteen 16-bit lanes, two registers or one a step;
// the only serial dependency is each lane's own running minimum). Profiles
// are looked up 16 or 32 symbols at a time from the 48-byte pair row, as
// three 16-byte tables.
#include "align_kernels.h"
#include "align_lane_row.h"

#if ALIGN_X86_KERNELS
#include <immintrin.h>

namespace align {

// The target attribute lets this one function use SSE4.1 in a build for older processors, so it
// may be called only after hasSse41. Eight lanes fit a register, so laneRow goes down the row
// twice.
__attribute__((target("sse4.1"))) void rowKernelSse41(AlignRows& rows, int32_t row,
                                                      const int16_t* profile) {
    lanes::laneRow<lanes::Lanes8>(rows, row, profile);
}

// Sixteen lanes fit one register, so a single pass covers the row; needs hasAvx2 first.
__attribute__((target("avx2"))) void rowKernelAvx2(AlignRows& rows, int32_t row,
                                                   const int16_t* profile) {
    lanes::laneRow<lanes::Lanes16>(rows, row, profile);
}

__attribute__((target("sse4.1"))) void profileSse41(const uint8_t* pairRow, const uint8_t* symbols,
                                                    const int16_t* gaps, int32_t rowGap,
                                                    int16_t* profile, int32_t count) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 16));
    const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 32));
    const __m128i above15 = _mm_set1_epi8(15);
    const __m128i above31 = _mm_set1_epi8(31);
    const __m128i rowGapv = _mm_set1_epi16(static_cast<int16_t>(rowGap));
    // The count is a multiple of 16, so this loop ends exactly at count.
    for (int32_t j = 0; j < count; j += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + j));
        // The shuffle indexes by a symbol's low four bits, so every table gives a candidate and
        // the compares pick the right one. Symbol 20 reads byte 4 of each; 20 > 15 takes t1's,
        // which is pairRow[20], and 20 > 31 fails, so it stays. Symbol 35 is first given
        // pairRow[19], then t2's byte 3, pairRow[35].
        __m128i v = _mm_blendv_epi8(_mm_shuffle_epi8(t0, s), _mm_shuffle_epi8(t1, s),
                                    _mm_cmpgt_epi8(s, above15));
        v = _mm_blendv_epi8(v, _mm_shuffle_epi8(t2, s), _mm_cmpgt_epi8(s, above31));
        for (int32_t half = 0; half < 2; ++half) {
            // Costs are unsigned bytes, so they are widened with zeros: 200 must not turn
            // negative.
            __m128i pairs = _mm_cvtepu8_epi16(half == 0 ? v : _mm_srli_si128(v, 8));
            __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gaps + j + std::ptrdiff_t{8} * half));
            // With costs of 0 to 255 the result lies between -510 and 255, so the 16-bit
            // subtraction cannot wrap.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(profile + j + std::ptrdiff_t{8} * half),
                             _mm_sub_epi16(_mm_sub_epi16(pairs, g), rowGapv));
        }
    }
}

__attribute__((target("avx2"))) void profileAvx2(const uint8_t* pairRow, const uint8_t* symbols,
                                                 const int16_t* gaps, int32_t rowGap,
                                                 int16_t* profile, int32_t count) {
    // The AVX2 shuffle looks up within each 16-byte half separately, so both halves need a copy of
    // the table.
    const __m256i t0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow)));
    const __m256i t1 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 16)));
    const __m256i t2 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 32)));
    const __m256i above15 = _mm256_set1_epi8(15);
    const __m256i above31 = _mm256_set1_epi8(31);
    const __m256i rowGapv = _mm256_set1_epi16(static_cast<int16_t>(rowGap));
    // Works in blocks of 32 while count is a multiple of 16, so an odd number of steps runs 16
    // elements past count: 48 is written as 64. The arrays need that spare room, which
    // STRIPED_SIZE gives; laneRow does not read the surplus.
    for (int32_t j = 0; j < count; j += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(symbols + j));
        __m256i v = _mm256_blendv_epi8(_mm256_shuffle_epi8(t0, s), _mm256_shuffle_epi8(t1, s),
                                       _mm256_cmpgt_epi8(s, above15));
        v = _mm256_blendv_epi8(v, _mm256_shuffle_epi8(t2, s), _mm256_cmpgt_epi8(s, above31));
        for (int32_t half = 0; half < 2; ++half) {
            // Widening takes its 16 bytes from a 128-bit register, so the low half gives elements
            // j to j + 15 and the high half the next 16, in order.
            __m256i pairs = _mm256_cvtepu8_epi16(half == 0 ? _mm256_castsi256_si128(v)
                                                           : _mm256_extracti128_si256(v, 1));
            __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gaps + j + std::ptrdiff_t{16} * half));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(profile + j + std::ptrdiff_t{16} * half),
                                _mm256_sub_epi16(_mm256_sub_epi16(pairs, g), rowGapv));
        }
    }
}

}  // namespace align

#endif
