#include "align_table.h"

namespace align {

namespace {

KernelKind kernel;
bool kernelChosen;

const int16_t* profileFor(uint8_t a) {
    AlignRows& t = alignRows;
    const int32_t s = symbolIndex(a);
    int16_t* profile = t.profile[s];
    if ((t.profileReady >> s & 1) == 0) {
        for (int32_t j = 1; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            profile[j] = static_cast<int16_t>(pairCost(a, b) - gapCost(b));
        }
        t.profileReady |= uint64_t{1} << s;
    }
    return profile;
}

RowKernel kernelFunction(KernelKind kind) {
    switch (kind) {
        case KernelKind::avx2: return rowKernelAvx2;
        case KernelKind::sse41: return rowKernelSse41;
        case KernelKind::scalar: break;
    }
    return rowKernelScalar;
}

}  // namespace

KernelKind selectedKernel() {
    if (!kernelChosen) {
        kernel = kernelAvailable(KernelKind::avx2)    ? KernelKind::avx2
                 : kernelAvailable(KernelKind::sse41) ? KernelKind::sse41
                                                      : KernelKind::scalar;
        kernelChosen = true;
    }
    return kernel;
}

void forceKernel(KernelKind kind) {
    kernel = kind;
    kernelChosen = true;
}

void fillInterior() {
    if (n1 < 2 || n2 < 2) return;
    AlignRows& t = alignRows;
    const RowKernel rowKernel = kernelFunction(selectedKernel());
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        int32_t* cur = t.row[i & 1];
        cur[1] = t.column[i] - t.gapPrefix[1];
        rowKernel(t.row[(i - 1) & 1], cur, profileFor(a), gapCost(a), n2);
    }
}

int32_t resultCell() {
    const AlignRows& t = alignRows;
    if (n1 == 0 || n2 == 0) return 0;
    if (n2 == 1) return t.column[n1];
    if (n1 == 1) return t.firstRowEnd;
    return t.row[n1 & 1][n2] + t.gapPrefix[n2];
}

void rowKernelScalar(const int32_t* prev, int32_t* cur, const int16_t* profile, int32_t gap,
                     int32_t n2) {
    int32_t left = cur[1];
    for (int32_t j = 2; j <= n2; ++j) {
        int32_t y = minOfThree(left, prev[j - 1] + profile[j], prev[j] + gap);
        cur[j] = y;
        left = y;
    }
}

}  // namespace align
