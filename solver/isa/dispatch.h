// The calls by kind: each registry entry's kind to its set's code, one
// switch a registry and no default, so that the compiler names a kind
// without its case (-Wswitch, an error in every build). A case is there
// where its kind is (isa/registry.h).
#pragma once
#include <cstdint>

// The kinds first, from the list of sets (isa/sets.h): a set that list
// lacks has no kind for its case here.
#include "isa/registry.h"

#include "isa/avx2/scanner.h"
#include "isa/avx512vbmi2/scanner.h"
#include "isa/neon/scanner.h"
#include "isa/portable/scanner.h"
#include "isa/simd128/scanner.h"
#include "isa/sse2/scanner.h"

namespace align {

// Fills rows 2..n1 of `problem` from row 1 as fillInterior striped it,
// under the entry's policy, in rows.lanes lanes.
inline void runKernel(const KernelEntry& kernel, const Problem& problem, AlignRows& rows) {
    switch (kernel.kind) {
#if ALIGN_BUILDS_AVX512
        case KernelKind::avx512: avx512::interior(problem, rows, kernel.policy); return;
#endif
#if ALIGN_BUILDS_AVX2
        case KernelKind::avx2: avx2::interior(problem, rows, kernel.policy); return;
#endif
#if ALIGN_BUILDS_SSE41
        case KernelKind::sse41: sse41::interior(problem, rows, kernel.policy); return;
#endif
#if ALIGN_BUILDS_SIMD128
        case KernelKind::simd128: simd128::interior(problem, rows, kernel.policy); return;
#endif
        case KernelKind::portable: portable::interior(problem, rows, kernel.policy); return;
    }
}

namespace scan {

// One scan of `place` by `kind`, each line to the sink: the lines taken.
template <typename Form, typename Sink>
ALIGN_SCAN_INLINE int32_t scanWith(ScannerKind kind, ScanPlace& place, int32_t room, Sink& sink) {
    switch (kind) {
#if ALIGN_BUILDS_AVX512VBMI2 && ALIGN_WINDOW_SCANNERS
        case ScannerKind::avx512vbmi2: return avx512vbmi2::scanLines<Form>(place, room, sink);
#endif
#if ALIGN_BUILDS_AVX2 && ALIGN_WINDOW_SCANNERS
        case ScannerKind::avx2: return avx2::scanLines<Form>(place, room, sink);
#endif
#if ALIGN_BUILDS_SSE2 && ALIGN_WINDOW_SCANNERS
        case ScannerKind::sse2: return sse2::scanLines<Form>(place, room, sink);
#endif
#if ALIGN_BUILDS_NEON && ALIGN_WINDOW_SCANNERS
        case ScannerKind::neon: return neon::scanLines<Form>(place, room, sink);
#endif
#if ALIGN_BUILDS_SIMD128 && ALIGN_WINDOW_SCANNERS
        case ScannerKind::simd128: return simd128::scanLines<Form>(place, room, sink);
#endif
        case ScannerKind::words: return portable::scanLines<Form>(place, room, sink);
    }
    return 0;  // (no kind is without its case)
}

// A string line's run of symbols by `kind` (symbolRun, read/scan_windows.h).
ALIGN_SCAN_INLINE int32_t symbolRunWith(RunKind kind, const uint8_t* base, int32_t at, int32_t end, int32_t readableEnd,
                                        uint8_t* dest, int32_t room) {
    switch (kind) {
#if ALIGN_BUILDS_SSE2
        case RunKind::sse2: return symbolRun<sse2::Runs>(base, at, end, readableEnd, dest, room);
#endif
#if ALIGN_BUILDS_NEON
        case RunKind::neon: return symbolRun<neon::Runs>(base, at, end, readableEnd, dest, room);
#endif
#if ALIGN_BUILDS_SIMD128
        case RunKind::simd128: return symbolRun<simd128::Runs>(base, at, end, readableEnd, dest, room);
#endif
        case RunKind::bytes: return symbolRun<portable::Runs>(base, at, end, readableEnd, dest, room);
    }
    return 0;
}

}  // namespace scan

}  // namespace align
