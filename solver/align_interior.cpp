#include "align_kernels.h"

namespace align {

void fillInterior() {
    if (n1 < 2 || n2 < 2) return;
    AlignRows& rows = alignRows;
    const KernelEntry& kernel = selectedKernel();
    const bool cached = kernel.policy == ProfilePolicy::cachePerSymbol;
    const int32_t steps = rows.steps;
    int32_t offset = 0;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        const int32_t s = symbolIndex(a);
        int16_t* profile = rows.profile[cached ? s : 0];
        const bool ready = cached ? (rows.profileReady >> s & 1) != 0 : s == rows.profileSymbol;
        if (!ready) {
            kernel.profile(costModel.pairCost[s], rows.columnSymbol, rows.columnGap, gapCost(a),
                           profile, steps * LANES);
            rows.profileReady |= uint64_t{1} << s;
            rows.profileSymbol = s;
        }
        offset += gapCost(a);
        const int32_t prev = (i - 1) & 1;
        const int32_t cur = i & 1;
        const int32_t first = rows.column[i] - rows.gapPrefix[1] - offset;
        // Each lane's first diagonal is the last column of the lane before,
        // lane 0's the previous row's first column.
        alignas(32) int32_t diag[LANES];
        alignas(32) int32_t local[LANES];
        diag[0] = rows.rowFirst[prev];
        local[0] = first;
        for (int32_t lane = 1; lane < LANES; ++lane) {
            diag[lane] = stripedValue(rows, prev, (steps - 1) * LANES + lane - 1);
            local[lane] = BIG;
        }
        kernel.row(rows.local[prev], rows.carry[prev], profile, rows.local[cur], steps, diag, local);
        int32_t running = BIG;
        for (int32_t lane = 0; lane < LANES; ++lane) {
            rows.carry[cur][lane] = running;
            if (local[lane] < running) running = local[lane];
        }
        rows.rowFirst[cur] = first;
    }
    rows.rowOffset = offset;
}

int32_t lastRowCell(int32_t j) {
    const AlignRows& rows = alignRows;
    return stripedValue(rows, n1 & 1, stripedIndex(j, rows.steps)) + rows.gapPrefix[j] +
           rows.rowOffset;
}

int32_t resultCell() {
    const AlignRows& rows = alignRows;
    if (n1 == 0 || n2 == 0) return 0;
    if (n2 == 1) return rows.column[n1];
    if (n1 == 1) return rows.firstRowEnd;
    return lastRowCell(n2);
}

}  // namespace align
