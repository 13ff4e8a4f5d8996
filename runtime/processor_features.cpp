// On x86, two CPUID leaves at most, and no leaf 0 for the maximum leaf:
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
// Each CPUID costs microseconds under a hypervisor, so nothing is asked
// before a user needs it.
#include <cstdint>

#include "runtime/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ALIGN_ASKS_CPUID 1
#endif

namespace align {

namespace {

ProcessorFeatures features;
bool known;
ProcessorFeatures limit{true, true, true, true, true};

#if ALIGN_ASKS_CPUID
constexpr uint32_t LEAF_FEATURES = 1;
constexpr uint32_t LEAF_EXTENDED_FEATURES = 7;
constexpr uint64_t XCR0_SSE_AVX = 0x6;       // XMM and YMM state
constexpr uint64_t XCR0_AVX512 = 0xE0 | 0x6;  // and the opmask, ZMM_Hi256 and Hi16_ZMM state

uint64_t readXcr0() {
    uint32_t eax = 0;
    uint32_t edx = 0;
    __asm__("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (uint64_t{edx} << 32) | eax;
}

void askProcessor() {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(LEAF_FEATURES, eax, ebx, ecx, edx);
    features.sse41 = (ecx & bit_SSE4_1) != 0 && (ecx & bit_SSSE3) != 0;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return;
    const uint64_t saved = readXcr0();
    if ((saved & XCR0_SSE_AVX) != XCR0_SSE_AVX) return;
    __cpuid_count(LEAF_EXTENDED_FEATURES, 0, eax, ebx, ecx, edx);
    features.avx2 = (ebx & bit_AVX2) != 0;
    features.bmi2 = (ebx & bit_BMI) != 0 && (ebx & bit_BMI2) != 0;
    constexpr uint32_t AVX512_NEEDED = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
    features.avx512 = (ebx & AVX512_NEEDED) == AVX512_NEEDED && (saved & XCR0_AVX512) == XCR0_AVX512;
    features.avx512vbmi2 = features.avx512 && (ecx & bit_AVX512VBMI2) != 0;
}
#else
void askProcessor() {}
#endif

}  // namespace

const ProcessorFeatures& processorFeatures() {
    if (!known) {
        askProcessor();
        features.sse41 = features.sse41 && limit.sse41;
        features.avx2 = features.avx2 && limit.avx2;
        features.bmi2 = features.bmi2 && limit.bmi2;
        features.avx512 = features.avx512 && limit.avx512;
        features.avx512vbmi2 = features.avx512 && features.avx512vbmi2 && limit.avx512vbmi2;
        known = true;
    }
    return features;
}

void limitProcessorFeatures(const ProcessorFeatures& allowed) {
    limit = allowed;
    known = false;
    features = {};
}

bool processorFeaturesKnown() { return known; }

}  // namespace align
