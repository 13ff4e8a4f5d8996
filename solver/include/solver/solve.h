// The table passes on the problem read (read_problem.h), for a program that
// shows the table (align-explain): every cell of it is the answer, or a cell
// of a row, of the problem of two prefixes, which the same passes as
// align's solve.
#pragma once
#include <cstdint>

namespace align {

// Solves the problem of the first `rows` symbols of the first string and the
// first `columns` of the second: the problem read keeps those lengths until
// the next call (its own lengths give it back whole).
void solvePrefix(int32_t rows, int32_t columns);
// The prefix problem's D[rows][columns].
int32_t prefixAnswer();
// Its D[rows][column], for rows of 2 or more and 2 <= column <= columns.
int32_t prefixRowCell(int32_t column);
// solvePrefix, telling `rowSolved` each row from 2 to `rows` as soon as it
// is filled (when `columns` is 2 or more): during the call
// solvedRowCell(column) gives that row's D[row][column], 2 <= column <=
// columns. Every row of the table in one solve.
using RowSolved = void (*)(int32_t row);
void solvePrefixRows(int32_t rows, int32_t columns, RowSolved rowSolved);
int32_t solvedRowCell(int32_t column);

}  // namespace align
