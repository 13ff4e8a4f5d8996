// The kernel for any processor: the compiler's generic vectors, which become
// SSE2 on x86-64 and NEON on aarch64. The lanes' prefix minimums are
// independent, so even without vector instructions nothing waits on the
// cell to its left.
#include <cstring>

#include "align_kernels.h"

// The vectors never cross a call that is not inlined, so the ABI note that
// targets without SSE would give does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace align {

namespace {

using V4 = int32_t __attribute__((vector_size(16)));
using H4 = int16_t __attribute__((vector_size(8)));

V4 load(const int32_t* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(int32_t* p, V4 v) { std::memcpy(p, &v, sizeof v); }

V4 widen(const int16_t* p) {
    H4 h;
    std::memcpy(&h, p, sizeof h);
    return __builtin_convertvector(h, V4);
}

V4 vmin(V4 a, V4 b) { return a < b ? a : b; }

}  // namespace

bool alwaysAvailable() { return true; }

void rowKernelPortable(const int32_t* prevLocal, const int32_t* prevCarry, const int16_t* profile,
                       int32_t* curLocal, int32_t steps, int32_t* diag, int32_t* local) {
    const V4 carryLo = load(prevCarry);
    const V4 carryHi = load(prevCarry + 4);
    V4 diagLo = load(diag);
    V4 diagHi = load(diag + 4);
    V4 localLo = load(local);
    V4 localHi = load(local + 4);
    for (int32_t t = 0; t < steps; ++t) {
        const int32_t e = t * LANES;
        const V4 upLo = vmin(load(prevLocal + e), carryLo);
        const V4 upHi = vmin(load(prevLocal + e + 4), carryHi);
        localLo = vmin(localLo, vmin(diagLo + widen(profile + e), upLo));
        localHi = vmin(localHi, vmin(diagHi + widen(profile + e + 4), upHi));
        store(curLocal + e, localLo);
        store(curLocal + e + 4, localHi);
        diagLo = upLo;
        diagHi = upHi;
    }
    store(local, localLo);
    store(local + 4, localHi);
}

void profilePortable(const uint8_t* pairRow, const uint8_t* symbols, const int16_t* gaps,
                     int32_t rowGap, int16_t* profile, int32_t count) {
    for (int32_t e = 0; e < count; ++e) {
        profile[e] = static_cast<int16_t>(pairRow[symbols[e]] - gaps[e] - rowGap);
    }
}

}  // namespace align
