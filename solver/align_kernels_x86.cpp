// Vector kernels for x86, chosen at run time: one register holds a step of
// all eight lanes, so a step is a handful of instructions and the only
// serial dependency is each lane's own running minimum. Profiles are looked
// up 16 or 32 symbols at a time from the 48-byte pair row, as three 16-byte
// tables.
#include "align_kernels.h"

#if ALIGN_X86_KERNELS
#include <immintrin.h>

namespace align {

namespace {

__attribute__((target("sse4.1"))) inline __m128i load128(const int32_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("sse4.1"))) inline void store128(int32_t* p, __m128i v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

__attribute__((target("avx2"))) inline __m256i stepAvx2(const int32_t* prevLocal,
                                                         const int16_t* profile, int32_t* curLocal,
                                                         int32_t e, __m256i carry, __m256i diag,
                                                         __m256i& local) {
    const __m256i up = _mm256_min_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(prevLocal + e)), carry);
    const __m256i p = _mm256_cvtepi16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(profile + e)));
    local = _mm256_min_epi32(local, _mm256_min_epi32(_mm256_add_epi32(diag, p), up));
    _mm256_store_si256(reinterpret_cast<__m256i*>(curLocal + e), local);
    return up;
}

}  // namespace

__attribute__((target("sse4.1"))) void rowKernelSse41(const int32_t* prevLocal,
                                                      const int32_t* prevCarry,
                                                      const int16_t* profile, int32_t* curLocal,
                                                      int32_t steps, int32_t* diag,
                                                      int32_t* local) {
    const __m128i carryLo = load128(prevCarry);
    const __m128i carryHi = load128(prevCarry + 4);
    __m128i diagLo = load128(diag);
    __m128i diagHi = load128(diag + 4);
    __m128i localLo = load128(local);
    __m128i localHi = load128(local + 4);
    for (int32_t t = 0; t < steps; ++t) {
        const int32_t e = t * LANES;
        const __m128i upLo = _mm_min_epi32(load128(prevLocal + e), carryLo);
        const __m128i upHi = _mm_min_epi32(load128(prevLocal + e + 4), carryHi);
        const __m128i pLo = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(profile + e)));
        const __m128i pHi = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(profile + e + 4)));
        localLo = _mm_min_epi32(localLo, _mm_min_epi32(_mm_add_epi32(diagLo, pLo), upLo));
        localHi = _mm_min_epi32(localHi, _mm_min_epi32(_mm_add_epi32(diagHi, pHi), upHi));
        store128(curLocal + e, localLo);
        store128(curLocal + e + 4, localHi);
        diagLo = upLo;
        diagHi = upHi;
    }
    store128(local, localLo);
    store128(local + 4, localHi);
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
    for (int32_t j = 0; j < count; j += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + j));
        __m128i v = _mm_blendv_epi8(_mm_shuffle_epi8(t0, s), _mm_shuffle_epi8(t1, s),
                                    _mm_cmpgt_epi8(s, above15));
        v = _mm_blendv_epi8(v, _mm_shuffle_epi8(t2, s), _mm_cmpgt_epi8(s, above31));
        for (int32_t half = 0; half < 2; ++half) {
            __m128i pairs = _mm_cvtepu8_epi16(half == 0 ? v : _mm_srli_si128(v, 8));
            __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gaps + j + std::ptrdiff_t{8} * half));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(profile + j + std::ptrdiff_t{8} * half),
                             _mm_sub_epi16(_mm_sub_epi16(pairs, g), rowGapv));
        }
    }
}

// Two steps a turn, so that `up` becomes the next diagonal without a copy.
__attribute__((target("avx2"))) void rowKernelAvx2(const int32_t* prevLocal,
                                                   const int32_t* prevCarry,
                                                   const int16_t* profile, int32_t* curLocal,
                                                   int32_t steps, int32_t* diag, int32_t* local) {
    const __m256i carry = _mm256_load_si256(reinterpret_cast<const __m256i*>(prevCarry));
    __m256i diagonal = _mm256_load_si256(reinterpret_cast<const __m256i*>(diag));
    __m256i least = _mm256_load_si256(reinterpret_cast<const __m256i*>(local));
    int32_t e = 0;
    const int32_t end = steps * LANES;
    for (; e + LANES < end; e += 2 * LANES) {
        const __m256i up = stepAvx2(prevLocal, profile, curLocal, e, carry, diagonal, least);
        diagonal = stepAvx2(prevLocal, profile, curLocal, e + LANES, carry, up, least);
    }
    if (e < end) stepAvx2(prevLocal, profile, curLocal, e, carry, diagonal, least);
    _mm256_store_si256(reinterpret_cast<__m256i*>(local), least);
}

__attribute__((target("avx2"))) void profileAvx2(const uint8_t* pairRow, const uint8_t* symbols,
                                                 const int16_t* gaps, int32_t rowGap,
                                                 int16_t* profile, int32_t count) {
    const __m256i t0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow)));
    const __m256i t1 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 16)));
    const __m256i t2 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 32)));
    const __m256i above15 = _mm256_set1_epi8(15);
    const __m256i above31 = _mm256_set1_epi8(31);
    const __m256i rowGapv = _mm256_set1_epi16(static_cast<int16_t>(rowGap));
    for (int32_t j = 0; j < count; j += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(symbols + j));
        __m256i v = _mm256_blendv_epi8(_mm256_shuffle_epi8(t0, s), _mm256_shuffle_epi8(t1, s),
                                       _mm256_cmpgt_epi8(s, above15));
        v = _mm256_blendv_epi8(v, _mm256_shuffle_epi8(t2, s), _mm256_cmpgt_epi8(s, above31));
        for (int32_t half = 0; half < 2; ++half) {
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
