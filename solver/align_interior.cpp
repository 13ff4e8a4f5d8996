#include "align_table.h"

namespace align {

namespace {

KernelKind kernel;
bool kernelChosen;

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
    const Kernel k = kernelFor(selectedKernel());
    int32_t offset = 0;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        const int32_t s = symbolIndex(a);
        int16_t* profile = t.profile[s];
        if ((t.profileReady >> s & 1) == 0) {
            k.profile(costModel.pairCost[s], t.columnSymbol, t.columnGap, gapCost(a), profile, n2);
            t.profileReady |= uint64_t{1} << s;
        }
        offset += gapCost(a);
        int32_t* cur = t.row[i & 1];
        cur[1] = t.column[i] - t.gapPrefix[1] - offset;
        k.row(t.row[(i - 1) & 1], cur, profile, n2);
    }
    t.rowOffset = offset;
}

int32_t resultCell() {
    const AlignRows& t = alignRows;
    if (n1 == 0 || n2 == 0) return 0;
    if (n2 == 1) return t.column[n1];
    if (n1 == 1) return t.firstRowEnd;
    return t.row[n1 & 1][n2] + t.gapPrefix[n2] + t.rowOffset;
}

}  // namespace align
