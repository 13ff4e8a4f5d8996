// Every instruction set of the solver, one include a set (each set.h
// defines ALIGN_BUILDS_<SET> where the set is built, its target and its
// needs): the list the registries' kinds and rows and the dispatch's cases
// are guarded by.
#pragma once
#include "isa/avx2/set.h"
#include "isa/avx512/set.h"
#include "isa/avx512vbmi2/set.h"
#include "isa/neon/set.h"
#include "isa/portable/set.h"
#include "isa/simd128/set.h"
#include "isa/sse2/set.h"
#include "isa/sse41/set.h"
