// The WebAssembly SIMD128 set, the wasm build's baseline (-msimd128): a
// WebAssembly build has no processor to ask, so its features are what it
// was built for, and the set needs nothing. Its kernel: the 32-lane rows in
// 16-byte registers with SIMD128's saturating addition, the profiles looked
// up 16 symbols at a time by swizzles; its line scanner classifies a window
// by 16-byte compares and bit masks; its string runs take 16 symbols a
// step.
#pragma once
#include "isa/target.h"
#include "table/table_passes.h"

#if defined(__wasm_simd128__)
#define ALIGN_BUILDS_SIMD128 1  // the baseline where it is built: no target of its own

namespace align::simd128 {

constexpr FeatureSet NEEDS = 0;
constexpr int32_t LANES = 32;                        // two groups of two registers
constexpr int32_t NARROW_LANES = LANES_OF_16_BYTES;  // one register

void interior(const Problem& problem, AlignRows& rows, ProfilePolicy policy);

}  // namespace align::simd128
#endif
