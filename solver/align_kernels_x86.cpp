// Vector kernels for x86, chosen at run time. A row is a prefix minimum, so
// each register's lanes are scanned in log2(lanes) shift-and-min steps and
// then joined with the carry from the register before; the carry is the only
// serial dependency, one min per register. Profiles are looked up 16 or 32
// symbols at a time from the 48-byte pair row, as three 16-byte tables.
#include "align_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace align {

namespace {

// Above any value a row can hold, and far from overflowing when added to.
constexpr int32_t BIG = 0x3FFFFFFF;

uint64_t readXcr0() {
    uint32_t eax = 0;
    uint32_t edx = 0;
    __asm__("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (uint64_t{edx} << 32) | eax;
}

__attribute__((target("sse4.1"))) void rowKernelSse41(const int32_t* prev, int32_t* cur,
                                                      const int16_t* profile, int32_t n2) {
    const __m128i big = _mm_set1_epi32(BIG);
    __m128i carry = _mm_set1_epi32(cur[1]);
    for (int32_t j = 2; j <= n2; j += 4) {
        __m128i diag = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + j - 1));
        __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + j));
        __m128i p = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(profile + j)));
        __m128i y = _mm_min_epi32(_mm_add_epi32(diag, p), up);
        y = _mm_min_epi32(y, _mm_alignr_epi8(y, big, 12));
        y = _mm_min_epi32(y, _mm_alignr_epi8(y, big, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + j), _mm_min_epi32(y, carry));
        carry = _mm_min_epi32(carry, _mm_shuffle_epi32(y, 0xFF));
    }
}

__attribute__((target("sse4.1"))) void profileSse41(const uint8_t* pairRow, const uint8_t* symbols,
                                                    const int16_t* gaps, int32_t rowGap,
                                                    int16_t* profile, int32_t n2) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 16));
    const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 32));
    const __m128i above15 = _mm_set1_epi8(15);
    const __m128i above31 = _mm_set1_epi8(31);
    const __m128i rowGapv = _mm_set1_epi16(static_cast<int16_t>(rowGap));
    for (int32_t j = 1; j <= n2; j += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(symbols + j));
        __m128i v = _mm_blendv_epi8(_mm_shuffle_epi8(t0, s), _mm_shuffle_epi8(t1, s),
                                    _mm_cmpgt_epi8(s, above15));
        v = _mm_blendv_epi8(v, _mm_shuffle_epi8(t2, s), _mm_cmpgt_epi8(s, above31));
        for (int32_t half = 0; half < 2; ++half) {
            __m128i pairs = _mm_cvtepu8_epi16(half == 0 ? v : _mm_srli_si128(v, 8));
            __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gaps + j + 8 * half));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(profile + j + 8 * half),
                             _mm_sub_epi16(_mm_sub_epi16(pairs, g), rowGapv));
        }
    }
}

__attribute__((target("avx2"))) inline __m256i scanAvx2(__m256i y, __m256i big, __m256i joinHalves) {
    // Within each 128-bit half, then the low half's last lane into the high half.
    y = _mm256_min_epi32(y, _mm256_alignr_epi8(y, big, 12));
    y = _mm256_min_epi32(y, _mm256_alignr_epi8(y, big, 8));
    return _mm256_min_epi32(y, _mm256_permutevar8x32_epi32(y, joinHalves));
}

__attribute__((target("avx2"))) inline __m256i cellsAvx2(const int32_t* prev, const int16_t* profile,
                                                          int32_t j) {
    __m256i diag = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev + j - 1));
    __m256i up = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev + j));
    __m256i p = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(profile + j)));
    return _mm256_min_epi32(_mm256_add_epi32(diag, p), up);
}

// Two registers a step: their scans are independent, only the carry joins them.
__attribute__((target("avx2"))) void rowKernelAvx2(const int32_t* prev, int32_t* cur,
                                                   const int16_t* profile, int32_t n2) {
    const __m256i big = _mm256_set1_epi32(BIG);
    const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 3, 3, 3, 3, 3);
    const __m256i lastLane = _mm256_set1_epi32(7);
    __m256i carry = _mm256_set1_epi32(cur[1]);
    for (int32_t j = 2; j <= n2; j += 16) {
        __m256i y0 = scanAvx2(cellsAvx2(prev, profile, j), big, joinHalves);
        __m256i y1 = scanAvx2(cellsAvx2(prev, profile, j + 8), big, joinHalves);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cur + j), _mm256_min_epi32(y0, carry));
        carry = _mm256_min_epi32(carry, _mm256_permutevar8x32_epi32(y0, lastLane));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cur + j + 8), _mm256_min_epi32(y1, carry));
        carry = _mm256_min_epi32(carry, _mm256_permutevar8x32_epi32(y1, lastLane));
    }
}

__attribute__((target("avx2"))) void profileAvx2(const uint8_t* pairRow, const uint8_t* symbols,
                                                 const int16_t* gaps, int32_t rowGap,
                                                 int16_t* profile, int32_t n2) {
    const __m256i t0 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow)));
    const __m256i t1 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 16)));
    const __m256i t2 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairRow + 32)));
    const __m256i above15 = _mm256_set1_epi8(15);
    const __m256i above31 = _mm256_set1_epi8(31);
    const __m256i rowGapv = _mm256_set1_epi16(static_cast<int16_t>(rowGap));
    for (int32_t j = 1; j <= n2; j += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(symbols + j));
        __m256i v = _mm256_blendv_epi8(_mm256_shuffle_epi8(t0, s), _mm256_shuffle_epi8(t1, s),
                                       _mm256_cmpgt_epi8(s, above15));
        v = _mm256_blendv_epi8(v, _mm256_shuffle_epi8(t2, s), _mm256_cmpgt_epi8(s, above31));
        for (int32_t half = 0; half < 2; ++half) {
            __m256i pairs = _mm256_cvtepu8_epi16(half == 0 ? _mm256_castsi256_si128(v)
                                                           : _mm256_extracti128_si256(v, 1));
            __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gaps + j + 16 * half));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(profile + j + 16 * half),
                                _mm256_sub_epi16(_mm256_sub_epi16(pairs, g), rowGapv));
        }
    }
}

}  // namespace

bool kernelAvailable(KernelKind kind) {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (kind == KernelKind::scalar) return true;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool sse41 = (ecx & bit_SSE4_1) != 0 && (ecx & bit_SSSE3) != 0;
    if (kind == KernelKind::sse41) return sse41;
    // AVX2 needs the OS to save the wide registers too.
    const bool osAvx = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (readXcr0() & 6) == 6;
    if (!osAvx || !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & bit_AVX2) != 0;
}

Kernel kernelFor(KernelKind kind) {
    switch (kind) {
        case KernelKind::avx2: return {rowKernelAvx2, profileAvx2};
        case KernelKind::sse41: return {rowKernelSse41, profileSse41};
        case KernelKind::scalar: break;
    }
    return {rowKernelScalar, profileScalar};
}

}  // namespace align

#else

namespace align {

bool kernelAvailable(KernelKind kind) { return kind == KernelKind::scalar; }

Kernel kernelFor(KernelKind) { return {rowKernelScalar, profileScalar}; }

}  // namespace align

#endif
