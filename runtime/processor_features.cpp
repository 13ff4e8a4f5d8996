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
// No vendor, family or model is asked: no entry of a registry uses an
// instruction that is slow on some processor that has it (pdep and pext,
// microcoded on AMD before family 19h, are used by none).
#include <atomic>
#include <cstdint>

#include "runtime/processor.h"

#if ALIGN_X86
#include <cpuid.h>
#endif

namespace align {

namespace {

constexpr uint32_t EBX = 1;
constexpr uint32_t ECX = 2;
constexpr uint32_t LEAF1_SSSE3 = 1U << 9;
constexpr uint32_t LEAF1_SSE41 = 1U << 19;
constexpr uint32_t LEAF1_POPCNT = 1U << 23;
constexpr uint32_t LEAF1_OSXSAVE = 1U << 27;
constexpr uint32_t LEAF1_AVX = 1U << 28;
constexpr uint32_t LEAF7_BMI1 = 1U << 3;
constexpr uint32_t LEAF7_AVX2 = 1U << 5;
constexpr uint32_t LEAF7_BMI2 = 1U << 8;
constexpr uint32_t LEAF7_AVX512F = 1U << 16;
constexpr uint32_t LEAF7_AVX512BW = 1U << 30;
constexpr uint32_t LEAF7_AVX512VL = 1U << 31;
constexpr uint32_t LEAF7_ECX_AVX512VBMI2 = 1U << 6;
constexpr uint64_t XCR0_SSE_AVX = 0x6;        // XMM and YMM state
constexpr uint64_t XCR0_AVX512 = 0xE0 | 0x6;  // and the opmask, ZMM_Hi256 and Hi16_ZMM state

// Whether leaf 7 and XCR0 count: the OS saves the AVX state.
bool avxSaved(const ProcessorLeaves& leaves) {
    const uint32_t ecx = leaves.leaf1[ECX];
    return (ecx & LEAF1_OSXSAVE) != 0 && (ecx & LEAF1_AVX) != 0 && (leaves.xcr0 & XCR0_SSE_AVX) == XCR0_SSE_AVX;
}

constexpr bool all(uint32_t word, uint32_t bits) { return (word & bits) == bits; }

// What was found, with KNOWN set once it is: one word, so that threads
// that ask at once (the library's) each see either nothing or the whole
// answer. Relaxed: every thread that asks finds the same bits.
constexpr uint32_t KNOWN = 1U << 31;
static_assert((ALL_FEATURES & KNOWN) == 0, "the known bit is no feature");
std::atomic<uint32_t> found;
// The features a caller withholds (limitProcessorFeatures): zero at start,
// so that the word lies with the zeroed statics, not on a data page of its
// own.
std::atomic<FeatureSet> withheld;

#if ALIGN_X86
ProcessorLeaves askLeaves() {
    ProcessorLeaves leaves{};
    __cpuid(1, leaves.leaf1[0], leaves.leaf1[1], leaves.leaf1[2], leaves.leaf1[3]);
    const uint32_t ecx = leaves.leaf1[ECX];
    if ((ecx & LEAF1_OSXSAVE) == 0 || (ecx & LEAF1_AVX) == 0) return leaves;
    uint32_t low = 0;
    uint32_t high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    leaves.xcr0 = (uint64_t{high} << 32) | low;
    if (avxSaved(leaves)) __cpuid_count(7, 0, leaves.leaf7[0], leaves.leaf7[1], leaves.leaf7[2], leaves.leaf7[3]);
    return leaves;
}
#endif

}  // namespace

FeatureSet featuresOfLeaves(const ProcessorLeaves& leaves) {
    const uint32_t ecx = leaves.leaf1[ECX];
    FeatureSet found = 0;
    if (all(ecx, LEAF1_SSE41 | LEAF1_SSSE3)) found |= FEATURE_SSE41;
    if ((ecx & LEAF1_POPCNT) != 0) found |= FEATURE_POPCNT;
    if (!avxSaved(leaves)) return found;
    const uint32_t ebx7 = leaves.leaf7[EBX];
    if ((ebx7 & LEAF7_AVX2) != 0) found |= FEATURE_AVX2;
    if (all(ebx7, LEAF7_BMI1 | LEAF7_BMI2)) found |= FEATURE_BMI;
    if (all(ebx7, LEAF7_AVX512F | LEAF7_AVX512BW | LEAF7_AVX512VL) && all(leaves.xcr0, XCR0_AVX512)) {
        found |= FEATURE_AVX512;
        if ((leaves.leaf7[ECX] & LEAF7_ECX_AVX512VBMI2) != 0) found |= FEATURE_AVX512_VBMI2;
    }
    return found;
}

FeatureSet processorFeatures() {
    uint32_t word = found.load(std::memory_order_relaxed);
    if ((word & KNOWN) == 0) {
        word = KNOWN;
#if ALIGN_X86
        word |= featuresOfLeaves(askLeaves()) & ~withheld.load(std::memory_order_relaxed);
#endif
        found.store(word, std::memory_order_relaxed);
    }
    return word & ~KNOWN;
}

bool processorFeaturesKnown() { return (found.load(std::memory_order_relaxed) & KNOWN) != 0; }

FeatureSet featuresForWork(int64_t work, int64_t repaysAfter) {
    if (processorFeaturesKnown() || work >= repaysAfter) return processorFeatures();
    return 0;
}

void limitProcessorFeatures(FeatureSet allowed) {
    withheld.store(ALL_FEATURES & ~allowed, std::memory_order_relaxed);
    found.store(0, std::memory_order_relaxed);
}

void featureNames(FeatureSet set, char* text) {
    static constexpr struct {
        FeatureSet feature;
        const char* name;
    } NAMES[] = {{FEATURE_SSE41, "sse4.1"},        {FEATURE_POPCNT, "popcnt"},
                 {FEATURE_AVX2, "avx2"},           {FEATURE_BMI, "bmi1+2"},
                 {FEATURE_AVX512, "avx512f+bw+vl"}, {FEATURE_AVX512_VBMI2, "avx512vbmi2"}};
    char* at = text;
    for (const auto& entry : NAMES) {
        if ((set & entry.feature) == 0) continue;
        if (at != text) *at++ = ' ';
        for (const char* c = entry.name; *c != 0; ++c) *at++ = *c;
    }
    *at = 0;
}

}  // namespace align
