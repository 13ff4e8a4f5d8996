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
                                                      : KernelKind::portable;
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
    const int32_t steps = t.steps;
    int32_t offset = 0;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        const int32_t s = symbolIndex(a);
        int16_t* profile = t.profile[k.cacheProfiles ? s : 0];
        const bool ready = k.cacheProfiles ? (t.profileReady >> s & 1) != 0 : s == t.profileSymbol;
        if (!ready) {
            k.profile(costModel.pairCost[s], t.columnSymbol, t.columnGap, gapCost(a), profile,
                      steps * LANES);
            t.profileReady |= uint64_t{1} << s;
            t.profileSymbol = s;
        }
        offset += gapCost(a);
        const int32_t prev = (i - 1) & 1;
        const int32_t cur = i & 1;
        const int32_t first = t.column[i] - t.gapPrefix[1] - offset;
        // Each lane's first diagonal is the last column of the lane before,
        // lane 0's the previous row's first column.
        alignas(32) int32_t diag[LANES];
        alignas(32) int32_t local[LANES];
        diag[0] = t.rowFirst[prev];
        local[0] = first;
        for (int32_t lane = 1; lane < LANES; ++lane) {
            diag[lane] = stripedValue(t, prev, (steps - 1) * LANES + lane - 1);
            local[lane] = BIG;
        }
        k.row(t.local[prev], t.carry[prev], profile, t.local[cur], steps, diag, local);
        int32_t running = BIG;
        for (int32_t lane = 0; lane < LANES; ++lane) {
            t.carry[cur][lane] = running;
            if (local[lane] < running) running = local[lane];
        }
        t.rowFirst[cur] = first;
    }
    t.rowOffset = offset;
}

int32_t lastRowCell(int32_t j) {
    const AlignRows& t = alignRows;
    return stripedValue(t, n1 & 1, stripedIndex(j, t.steps)) + t.gapPrefix[j] + t.rowOffset;
}

int32_t resultCell() {
    const AlignRows& t = alignRows;
    if (n1 == 0 || n2 == 0) return 0;
    if (n2 == 1) return t.column[n1];
    if (n1 == 1) return t.firstRowEnd;
    return lastRowCell(n2);
}

}  // namespace align
