// The alignment table and its passes. Row 0 and column 0 hold 0; row 1 and
// column 1 follow the border rule (DEFAULT_COST and a running best pair
// cost); the interior takes the least of the three classic moves.
#pragma once
#include <cstdint>

#include "cost_model.h"
#include "runtime/program.h"

namespace align {

constexpr int32_t TABLE_SIZE = STRING_CAPACITY + 1;

using AlignTable = int32_t[TABLE_SIZE][TABLE_SIZE];
extern AlignTable alignTable;

ALIGN_OWN_FRAME void fillBorder();
ALIGN_OWN_FRAME void fillInterior();
int32_t resultCell();  // D[n1][n2]

inline int32_t minOfThree(int32_t a, int32_t b, int32_t c) {
    int32_t t = a;
    if (b < t) t = b;
    if (c < t) t = c;
    return t;
}

}  // namespace align
