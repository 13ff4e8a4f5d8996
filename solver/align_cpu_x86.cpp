// What the x86 kernels need of the processor, asked once, on the first
// check: that is when the interior has rows to fill, since the kernel is
// chosen only then.
//
// Two CPUID leaves at most, and no leaf 0 for the maximum leaf:
// - Leaf 1 exists on every processor this program runs on: every x86-64
//   processor has it, and 32-bit Windows runs only on processors with CPUID
//   and leaf 1 (the ID flag test is skipped for the same reason).
// - Leaf 7 is asked only when leaf 1 reports AVX and OSXSAVE. Such a
//   processor supports XSAVE, whose state leaf 0xD it must enumerate, so its
//   maximum leaf is at least 0xD and leaf 7 is valid. Without AVX, AVX2 and
//   AVX-512 are unusable whatever leaf 7 says, so it is not asked.
// - The wide registers count only where the OS saves them on a switch:
//   XCR0 shows the XMM and YMM state for AVX2, and also the opmask and both
//   halves of the ZMM state for AVX-512.
#include "align_kernels.h"

#if ALIGN_X86_KERNELS
#include <cpuid.h>

namespace align {

namespace {

constexpr uint32_t LEAF_FEATURES = 1;
constexpr uint32_t LEAF_EXTENDED_FEATURES = 7;
constexpr uint64_t XCR0_SSE_AVX = 0x6;       // XMM and YMM state
constexpr uint64_t XCR0_AVX512 = 0xE0 | 0x6;  // and the opmask, ZMM_Hi256 and Hi16_ZMM state

struct CpuFeatures {
    bool known;
    bool sse41;
    bool avx2;
    bool avx512;
};

CpuFeatures features;

uint64_t readXcr0() {
    uint32_t eax = 0;
    uint32_t edx = 0;
    __asm__("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (uint64_t{edx} << 32) | eax;
}

const CpuFeatures& cpuFeatures() {
    if (!features.known) {
        uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
        __cpuid(LEAF_FEATURES, eax, ebx, ecx, edx);
        features.sse41 = (ecx & bit_SSE4_1) != 0 && (ecx & bit_SSSE3) != 0;
        if ((ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0) {
            const uint64_t saved = readXcr0();
            if ((saved & XCR0_SSE_AVX) == XCR0_SSE_AVX) {
                __cpuid_count(LEAF_EXTENDED_FEATURES, 0, eax, ebx, ecx, edx);
                features.avx2 = (ebx & bit_AVX2) != 0;
                constexpr uint32_t AVX512_NEEDED = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
                features.avx512 = (ebx & AVX512_NEEDED) == AVX512_NEEDED && (saved & XCR0_AVX512) == XCR0_AVX512;
            }
        }
        features.known = true;
    }
    return features;
}

}  // namespace

bool hasSse41() { return cpuFeatures().sse41; }
bool hasAvx2() { return cpuFeatures().avx2; }
bool hasAvx512() { return cpuFeatures().avx512; }

}  // namespace align

#endif
