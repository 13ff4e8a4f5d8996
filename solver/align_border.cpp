#include "align_table.h"

namespace align {

AlignRows alignRows;

namespace {

// G, and the second string's symbols and gap costs in striped order.
void layColumns(AlignRows& rows) {
    rows.gapPrefix[0] = 0;
    for (int32_t j = 1; j <= n2; ++j) rows.gapPrefix[j] = rows.gapPrefix[j - 1] + gapCost(secondString[j - 1]);
    rows.steps = n2 >= 2 ? (n2 - 1 + LANES - 1) / LANES : 1;
    for (int32_t e = 0; e < rows.steps * LANES; ++e) {
        rows.columnSymbol[e] = 0;
        rows.columnGap[e] = 0;
    }
    for (int32_t j = 2; j <= n2; ++j) {
        const uint8_t b = secondString[j - 1];
        rows.columnSymbol[stripedIndex(j, rows.steps)] = static_cast<uint8_t>(symbolIndex(b));
        rows.columnGap[stripedIndex(j, rows.steps)] = gapCost(b);
    }
}

}  // namespace

// Also lays down G and the first row (C[1] = 0) in striped offset form for
// the interior.
void fillBorder() {
    AlignRows& rows = alignRows;
    rows.profileSymbol = -1;
    rows.profileReady = 0;
    rows.rowOffset = 0;
    layColumns(rows);

    int32_t* row1 = rows.local[1];
    if (n1 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t a = firstString[0];
        int32_t cell = 0;  // D[1][j-1]
        for (int32_t j = 1; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            const uint8_t p = pairCost(a, b);
            if (p < best) {
                cell = cell + DEFAULT_COST - best;
                best = p;
            } else {
                cell = cell + gapCost(b);
            }
            if (j >= 2) row1[stripedIndex(j, rows.steps)] = cell - rows.gapPrefix[j];
        }
        rows.firstRowEnd = cell;
        for (int32_t lane = 0; lane < LANES; ++lane) rows.carry[1][lane] = BIG;  // values are final
    }
    rows.column[0] = 0;
    if (n2 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t b = secondString[0];
        for (int32_t i = 1; i <= n1; ++i) {
            const uint8_t a = firstString[i - 1];
            const uint8_t p = pairCost(b, a);
            if (p < best) {
                rows.column[i] = rows.column[i - 1] + DEFAULT_COST - best;
                best = p;
            } else {
                rows.column[i] = rows.column[i - 1] + gapCost(a);
            }
        }
    }
    // The column pass writes D[1][1] last; the row's later cells keep the
    // values built on the row pass's own D[1][1].
    if (n1 >= 1 && n2 >= 1) rows.rowFirst[1] = rows.column[1] - rows.gapPrefix[1];
}

}  // namespace align
