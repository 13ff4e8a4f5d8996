#include "align_table.h"

namespace align {

AlignRows alignRows;

namespace {

// G, and the second string's symbols and gap costs in striped order.
void layColumns(AlignRows& t) {
    t.gapPrefix[0] = 0;
    for (int32_t j = 1; j <= n2; ++j) t.gapPrefix[j] = t.gapPrefix[j - 1] + gapCost(secondString[j - 1]);
    t.steps = n2 >= 2 ? (n2 - 1 + LANES - 1) / LANES : 1;
    for (int32_t e = 0; e < t.steps * LANES; ++e) {
        t.columnSymbol[e] = 0;
        t.columnGap[e] = 0;
    }
    for (int32_t j = 2; j <= n2; ++j) {
        const uint8_t b = secondString[j - 1];
        t.columnSymbol[stripedIndex(j, t.steps)] = static_cast<uint8_t>(symbolIndex(b));
        t.columnGap[stripedIndex(j, t.steps)] = gapCost(b);
    }
}

}  // namespace

// Also lays down G and the first row (C[1] = 0) in striped offset form for
// the interior.
void fillBorder() {
    AlignRows& t = alignRows;
    t.profileSymbol = -1;
    t.profileReady = 0;
    t.rowOffset = 0;
    layColumns(t);

    int32_t* row1 = t.local[1];
    if (n1 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t a = firstString[0];
        int32_t d = 0;  // D[1][j-1]
        for (int32_t j = 1; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            const uint8_t p = pairCost(a, b);
            if (p < best) {
                d = d + DEFAULT_COST - best;
                best = p;
            } else {
                d = d + gapCost(b);
            }
            if (j >= 2) row1[stripedIndex(j, t.steps)] = d - t.gapPrefix[j];
        }
        t.firstRowEnd = d;
        for (int32_t k = 0; k < LANES; ++k) t.carry[1][k] = BIG;  // values are final
    }
    t.column[0] = 0;
    if (n2 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t b = secondString[0];
        for (int32_t i = 1; i <= n1; ++i) {
            const uint8_t a = firstString[i - 1];
            const uint8_t p = pairCost(b, a);
            if (p < best) {
                t.column[i] = t.column[i - 1] + DEFAULT_COST - best;
                best = p;
            } else {
                t.column[i] = t.column[i - 1] + gapCost(a);
            }
        }
    }
    // The column pass writes D[1][1] last; the row's later cells keep the
    // values built on the row pass's own D[1][1].
    if (n1 >= 1 && n2 >= 1) t.rowFirst[1] = t.column[1] - t.gapPrefix[1];
}

}  // namespace align
