// The solver's three registries, in the one form of every registry chosen
// by the processor (runtime/processor.h: entryFor, forceEntry,
// resetChoice): the interior kernels, the line scanners of the problem
// reader's line batches and the string-run scanners of its string lines.
// Each takes its first entry whose needs the processor meets once its work
// repays the processor's query, and its baseline until then; the tests,
// the fuzz target and the benchmarks run every entry the processor can
// run, or force one by name.
//
// An entry belongs to an instruction set (isa/SET/): its needs are its
// set's NEEDS, which its set's target is tied to, and its kind names the
// code the dispatch (isa/dispatch.h) runs for it. The entries hold no
// addresses, so that the lists need no relocation at start-up.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>

#include "isa/sets.h"
#include "runtime/processor.h"
#include "table/table_passes.h"

namespace align {

// Each kind a set's code; a kind is there where its set is built. Each
// enumeration ends with its portable kind, as its list ends with its row.
enum class KernelKind : uint8_t {
#if ALIGN_BUILDS_AVX512
    avx512,
#endif
#if ALIGN_BUILDS_AVX2
    avx2,
#endif
#if ALIGN_BUILDS_SSE41
    sse41,
#endif
#if ALIGN_BUILDS_SIMD128
    simd128,
#endif
    portable,
};

enum class ScannerKind : uint8_t {
#if ALIGN_BUILDS_AVX512VBMI2 && ALIGN_WINDOW_SCANNERS
    avx512vbmi2,
#endif
#if ALIGN_BUILDS_AVX2 && ALIGN_WINDOW_SCANNERS
    avx2,
#endif
#if ALIGN_BUILDS_SSE2 && ALIGN_WINDOW_SCANNERS
    sse2,
#endif
#if ALIGN_BUILDS_NEON && ALIGN_WINDOW_SCANNERS
    neon,
#endif
#if ALIGN_BUILDS_SIMD128 && ALIGN_WINDOW_SCANNERS
    simd128,
#endif
    words,  // the portable word path
};

enum class RunKind : uint8_t {
#if ALIGN_BUILDS_SSE2
    sse2,
#endif
#if ALIGN_BUILDS_NEON
    neon,
#endif
#if ALIGN_BUILDS_SIMD128
    simd128,
#endif
    bytes,  // the portable one, a byte at a time
};

struct KernelEntry {
    Choice choice;  // its name and the features it needs
    KernelKind kind;
    int32_t lanes;        // how many lanes its rows are striped over
    int32_t narrowLanes;  // the lanes of one register, for a short second string
    ProfilePolicy policy;
    uint8_t policies;  // policyBit of each policy the kernel has
};

struct ScannerEntry {
    Choice choice;
    ScannerKind kind;
};

struct RunEntry {
    Choice choice;
    RunKind kind;
};

// Below this many cells the portable kernel fills the interior in less time
// than a faster one and the processor query it needs (two CPUID, 3 us each
// under a hypervisor). Measured in whole runs: the portable kernel wins by
// about 5 us at 100 x 100 cells, ties at 120 x 120 and loses by about 4 us
// at 150 x 150; see doc/performance.md.
struct Kernels {
    using Entry = KernelEntry;
    static std::span<const KernelEntry> entries();
    static constexpr int64_t QUERY_REPAID_AFTER = 12000;  // cells of the interior
    static std::atomic<const KernelEntry*> chosen;
};

// A section of fewer lines takes the baseline scanner while nobody has
// asked the processor: AVX2 saves 1.2 to 1.8 ns a line over SSE2 (from a
// file and from a pipe, bench/reader_bench.cpp on a Zen 3), and the query
// costs 2.5 us there, 6 us on a Zen 2 guest: repaid after 2,000 to 5,000
// lines.
struct LineScanners {
    using Entry = ScannerEntry;
    static std::span<const ScannerEntry> entries();
    static constexpr int64_t QUERY_REPAID_AFTER = 4096;  // lines of the section
    static std::atomic<const ScannerEntry*> chosen;
};

// No string-run scanner needs a feature (each is its architecture's
// baseline), so none repays the query: the best one the processor runs,
// once it is known.
struct RunScanners {
    using Entry = RunEntry;
    static std::span<const RunEntry> entries();
    static constexpr int64_t QUERY_REPAID_AFTER = INT64_MAX;
    static std::atomic<const RunEntry*> chosen;
};

// A kernel of 16-byte registers runs a second string short enough for
// lanes of at most NARROW_STEPS columns in one register's lanes alone
// (narrowLanes); the wider registers gained nothing by it.
constexpr int32_t NARROW_STEPS = 16;
// The lanes `kernel` runs a second string of n2 symbols in.
int32_t lanesFor(const KernelEntry& kernel, int32_t n2);

}  // namespace align
