// Vector row kernels for x86-64, chosen at run time. A row is a prefix
// minimum, so each register's lanes are scanned in log2(lanes) shift-and-min
// steps and then joined with the carry from the register before; the carry
// is the only serial dependency, one min per register.
#include "align_table.h"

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

__attribute__((target("sse4.1"))) void rowKernelSse41(const int32_t* prev, int32_t* cur,
                                                      const int16_t* profile, int32_t gap,
                                                      int32_t n2) {
    const __m128i big = _mm_set1_epi32(BIG);
    const __m128i gapv = _mm_set1_epi32(gap);
    __m128i carry = _mm_set1_epi32(cur[1]);
    for (int32_t j = 2; j <= n2; j += 4) {
        __m128i diag = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + j - 1));
        __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + j));
        __m128i p = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(profile + j)));
        __m128i y = _mm_min_epi32(_mm_add_epi32(diag, p), _mm_add_epi32(up, gapv));
        y = _mm_min_epi32(y, _mm_alignr_epi8(y, big, 12));
        y = _mm_min_epi32(y, _mm_alignr_epi8(y, big, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + j), _mm_min_epi32(y, carry));
        carry = _mm_min_epi32(carry, _mm_shuffle_epi32(y, 0xFF));
    }
}

__attribute__((target("avx2"))) void rowKernelAvx2(const int32_t* prev, int32_t* cur,
                                                   const int16_t* profile, int32_t gap,
                                                   int32_t n2) {
    const __m256i big = _mm256_set1_epi32(BIG);
    const __m256i gapv = _mm256_set1_epi32(gap);
    const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 3, 3, 3, 3, 3);
    const __m256i lastLane = _mm256_set1_epi32(7);
    __m256i carry = _mm256_set1_epi32(cur[1]);
    for (int32_t j = 2; j <= n2; j += 8) {
        __m256i diag = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev + j - 1));
        __m256i up = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev + j));
        __m256i p = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(profile + j)));
        __m256i y = _mm256_min_epi32(_mm256_add_epi32(diag, p), _mm256_add_epi32(up, gapv));
        // Within each 128-bit half, then the low half's last lane into the high half.
        y = _mm256_min_epi32(y, _mm256_alignr_epi8(y, big, 12));
        y = _mm256_min_epi32(y, _mm256_alignr_epi8(y, big, 8));
        y = _mm256_min_epi32(y, _mm256_permutevar8x32_epi32(y, joinHalves));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cur + j), _mm256_min_epi32(y, carry));
        carry = _mm256_min_epi32(carry, _mm256_permutevar8x32_epi32(y, lastLane));
    }
}

}  // namespace align

#else

namespace align {

bool kernelAvailable(KernelKind kind) { return kind == KernelKind::scalar; }

void rowKernelSse41(const int32_t* prev, int32_t* cur, const int16_t* profile, int32_t gap,
                    int32_t n2) {
    rowKernelScalar(prev, cur, profile, gap, n2);
}

void rowKernelAvx2(const int32_t* prev, int32_t* cur, const int16_t* profile, int32_t gap,
                   int32_t n2) {
    rowKernelScalar(prev, cur, profile, gap, n2);
}

}  // namespace align

#endif
