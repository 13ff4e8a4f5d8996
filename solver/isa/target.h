// What every instruction set of the solver is (each in a folder of isa/,
// with the same file names: set.h, and kernel.cpp and scanner.h where it
// has them): the rules of where a set is built, and the one way its code
// is compiled for it.
//
// - A set's set.h defines ALIGN_BUILDS_<SET> where the set is built: the
//   x86 sets (sse41, avx2, avx512, avx512vbmi2) wherever the target is x86,
//   32 or 64 bits (ALIGN_X86, runtime/processor.h); the baseline sets where
//   the compiler's baseline has them (sse2 on x86-64, neon on aarch64,
//   simd128 on WebAssembly built with -msimd128); the portable set
//   everywhere.
// - The window scanners (read/scan_windows.h and the AVX-512 VBMI2 take)
//   work on 64-bit masks a window, so a set's line scanner is built where
//   its set is and the general registers are 64 bits wide
//   (ALIGN_WINDOW_SCANNERS), or the target computes in 64 bits whatever its
//   pointers' width (WebAssembly): the 32-bit x86 build reads its lines by
//   the portable word path.
// - A set's code is compiled for its target: its functions carry
//   ALIGN_TARGET(its target's instruction sets), a macro set.h names
//   ALIGN_<SET> beside its feature bits, NEEDS, and a static_assert there
//   ties the two (featuresOfTarget): every entry of the set's in the
//   registries needs NEEDS. A baseline set needs nothing and has no target.
#pragma once
#include <cstdint>

#include "runtime/processor.h"

#define ALIGN_TARGET(instructionSets) __attribute__((target(instructionSets)))

#if UINTPTR_MAX == UINT64_MAX || defined(__wasm__)
#define ALIGN_WINDOW_SCANNERS 1
#endif
