#include "align_table.h"

namespace align {

AlignRows alignRows;

// Also lays down G, the second string's symbols and gap costs in striped
// order, and the first row (C[1] = 0) in striped offset form for the
// interior: each lane's values from its first column's value as its base,
// the padding columns past n2 continuing the row with gap cost 0.
void fillBorder() {
    AlignRows& rows = alignRows;
    rows.profileSymbol = -1;
    rows.profileReady = 0;
    rows.rowOffset = 0;
    rows.gapPrefix[0] = 0;
    if (n2 >= 1) rows.gapPrefix[1] = gapCost(secondString[0]);
    const int32_t steps = n2 >= 2 ? (n2 - 1 + LANES - 1) / LANES : 1;
    rows.steps = steps;

    // The first-row pass, run only when n1 >= 1, and its cells in lanes.
    const bool firstRow = n1 >= 1;
    const uint8_t a = firstString[0];
    uint8_t best = DEFAULT_COST;
    int32_t cell = 0;  // D[1][j-1]
    auto rowStep = [&](uint8_t b) {
        const uint8_t p = pairCost(a, b);
        if (p < best) {
            cell = cell + DEFAULT_COST - best;
            best = p;
        } else {
            cell = cell + gapCost(b);
        }
    };
    if (firstRow && n2 >= 1) rowStep(secondString[0]);
    int32_t j = 2;
    for (int32_t lane = 0; lane < LANES; ++lane) {
        for (int32_t e = lane; e < steps * LANES; e += LANES, ++j) {
            uint8_t symbol = 0;
            int16_t gap = 0;
            if (j <= n2) {
                const uint8_t b = secondString[j - 1];
                symbol = static_cast<uint8_t>(symbolIndex(b));
                gap = gapCost(b);
                rows.gapPrefix[j] = rows.gapPrefix[j - 1] + gap;
                if (firstRow) rowStep(b);
            }
            rows.columnSymbol[e] = symbol;
            rows.columnGap[e] = gap;
            const int32_t value = cell - rows.gapPrefix[j <= n2 ? j : n2];  // R[1][j]
            if (e == lane) rows.base[lane] = value;
            rows.local[1][e] = static_cast<int16_t>(value - rows.base[lane]);
        }
        rows.carry[1][lane] = LANE_TOP;  // the values are final
    }
    rows.firstRowEnd = cell;

    rows.column[0] = 0;
    if (n2 >= 1) {
        best = DEFAULT_COST;
        const uint8_t b = secondString[0];
        for (int32_t i = 1; i <= n1; ++i) {
            const uint8_t ai = firstString[i - 1];
            const uint8_t p = pairCost(b, ai);
            if (p < best) {
                rows.column[i] = rows.column[i - 1] + DEFAULT_COST - best;
                best = p;
            } else {
                rows.column[i] = rows.column[i - 1] + gapCost(ai);
            }
        }
    }
    // The column pass writes D[1][1] last; the row's later cells keep the
    // values built on the row pass's own D[1][1].
    if (n1 >= 1 && n2 >= 1) rows.rowFirst[1] = rows.column[1] - rows.gapPrefix[1];
}

}  // namespace align
