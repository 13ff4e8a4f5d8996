/*
 * Fills the whole cost table, border first and then interior, and reads the answer from its last
 * corner. Row 0 and column 0 are not written here; the passes rely on their being 0.
 */
#include "align_table.h"

namespace align {

AlignTable alignTable;

void fillBorder() {
    AlignTable& d = alignTable;
    if (n1 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t a = firstString[0];
        for (int32_t j = 1; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            const uint8_t p = pairCost(a, b);
            if (p < best) {
                // With DEFAULT_COST 100, pair costs 30 then 10 add 100 - 100 = 0, then 100 - 30 =
                // 70: the step uses the best before this cell.
                d[1][j] = d[1][j - 1] + DEFAULT_COST - best;
                best = p;
            } else {
                d[1][j] = d[1][j - 1] + gapCost(b);
            }
        }
    }
    if (n2 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t b = secondString[0];
        // Runs after the row pass and overwrites d[1][1], while later cells of row 1 keep what
        // they built on the earlier value.
        for (int32_t i = 1; i <= n1; ++i) {
            const uint8_t a = firstString[i - 1];
            const uint8_t p = pairCost(b, a);
            if (p < best) {
                d[i][1] = d[i - 1][1] + DEFAULT_COST - best;
                best = p;
            } else {
                d[i][1] = d[i - 1][1] + gapCost(a);
            }
        }
    }
}

void fillInterior() {
    AlignTable& d = alignTable;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        for (int32_t j = 2; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            d[i][j] = minOfThree(d[i - 1][j - 1] + pairCost(a, b), d[i][j - 1] + gapCost(b),
                                 d[i - 1][j] + gapCost(a));
        }
    }
}

int32_t resultCell() { return alignTable[n1][n2]; }

}  // namespace align
