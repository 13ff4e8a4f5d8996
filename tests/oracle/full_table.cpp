#include "full_table.h"

#include "solver/align_table.h"

namespace align::oracle {

int32_t table[SIZE][SIZE];

namespace {

void fillBorder() {
    auto& d = table;
    if (n1 >= 1) {
        uint8_t best = DEFAULT_COST;
        const uint8_t a = firstString[0];
        for (int32_t j = 1; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            const uint8_t p = pairCost(a, b);
            if (p < best) {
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
    auto& d = table;
    for (int32_t i = 2; i <= n1; ++i) {
        const uint8_t a = firstString[i - 1];
        for (int32_t j = 2; j <= n2; ++j) {
            const uint8_t b = secondString[j - 1];
            d[i][j] = minOfThree(d[i - 1][j - 1] + pairCost(a, b), d[i][j - 1] + gapCost(b),
                                 d[i - 1][j] + gapCost(a));
        }
    }
}

}  // namespace

int32_t solveFullTable() {
    fillBorder();
    fillInterior();
    return table[n1][n2];
}

}  // namespace align::oracle
