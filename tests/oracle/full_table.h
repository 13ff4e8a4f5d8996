// The straightforward full-table recurrence, cell by cell: the border rule
// of row 1 and column 1 and the interior's least of three moves over the
// whole table, the reference the fast passes are compared with.
#pragma once
#include <cstdint>

namespace align::oracle {

constexpr int32_t SIZE = 1025;
extern int32_t table[SIZE][SIZE];

// Fills the table from the cost model and the strings; gives D[n1][n2].
int32_t solveFullTable();

}  // namespace align::oracle
