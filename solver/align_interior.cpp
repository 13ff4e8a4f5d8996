/*
 * Fills rows 2 to n1 from the border and turns the stored form back into the answer. Each row
 * takes its symbol's profile, sets its first-column value and goes to the chosen kernel, which
 * reads the row of the other parity. fillBorder must run first, since it lays down row 1, the lane
 * bases and the cleared profile marks in alignRows.
 */
#include "align_kernels.h"

namespace align {

namespace {

void buildProfile(const KernelEntry& kernel, AlignRows& rows, int32_t symbol, int16_t* profile) {
    kernel.profile(costModel.pairCost[symbol], rows.columnSymbol, rows.columnGap,
                   costModel.gapCost[symbol], profile, rows.steps * LANES);
}

// A kept profile holds for one second string only, which is why fillBorder clears both marks.
const int16_t* rowProfile(const KernelEntry& kernel, AlignRows& rows, int32_t symbol) {
    switch (kernel.policy) {
        case ProfilePolicy::rebuildPerRow:
            if (symbol != rows.profileSymbol) {
                buildProfile(kernel, rows, symbol, rows.profile[0]);
                rows.profileSymbol = symbol;
            }
            return rows.profile[0];
        case ProfilePolicy::cachePerSymbol:
            if ((rows.profileReady >> symbol & 1) == 0) {
                buildProfile(kernel, rows, symbol, rows.profile[symbol]);
                rows.profileReady |= uint64_t{1} << symbol;
            }
            return rows.profile[symbol];
    }
    return rows.profile[symbol];
}

}  // namespace

void fillInterior() {
    if (n1 < 2 || n2 < 2) return;
    AlignRows& rows = alignRows;
    const KernelEntry& kernel = selectedKernel();
    int32_t offset = 0;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        const int16_t* profile = rowProfile(kernel, rows, symbolIndex(a));
        offset += gapCost(a);
        const int32_t row = i & 1;
        // R[i][1]; the other parity still holds row i-1's, which the kernel needs for lane 0's
        // first diagonal.
        rows.rowFirst[row] = rows.column[i] - rows.gapPrefix[1] - offset;
        kernel.row(rows, row, profile);
    }
    rows.rowOffset = offset;
}

// With n2 = 40, steps is 3 and column 40 is element 38 % 3 * 16 + 38 / 3 = 44, in lane 12.
int32_t lastRowCell(int32_t j) {
    const AlignRows& rows = alignRows;
    return stripedValue(rows, n1 & 1, stripedIndex(j, rows.steps)) + rows.gapPrefix[j] +
           rows.rowOffset;
}

int32_t resultCell() {
    const AlignRows& rows = alignRows;
    if (n1 == 0 || n2 == 0) return 0;
    // Tested before n1 == 1, so a one-by-one table takes the column pass's value.
    if (n2 == 1) return rows.column[n1];
    if (n1 == 1) return rows.firstRowEnd;
    return lastRowCell(n2);
}

}  // namespace align
