// Prefix solves for a program that shows the table (solver/solve.h): the
// same passes as the program's, on the problem read cut to two prefixes.
#include "solver/solve.h"

#include "problem_state.h"
#include "table/table_passes.h"

namespace align {

void solvePrefix(int32_t rows, int32_t columns) {
    problem().n1 = static_cast<int16_t>(rows);
    problem().n2 = static_cast<int16_t>(columns);
    fillBorder();
    fillInterior();
}

int32_t prefixAnswer() { return resultCell(); }

int32_t prefixRowCell(int32_t column) { return lastRowCell(column); }

namespace {
// Per thread where runs are (the library's contexts), as the runtime's hooks.
#if ALIGN_CONTEXTS
thread_local
#endif
int32_t rowTold;  // the row solvePrefixRows is telling
#if ALIGN_CONTEXTS
thread_local
#endif
RowSolved rowTarget;
void tellRow(int32_t row) {
    rowTold = row;
    rowTarget(row);
}
}  // namespace

void solvePrefixRows(int32_t rows, int32_t columns, RowSolved rowSolved) {
    rowTarget = rowSolved;
    tableRows().rowFilled = tellRow;
    solvePrefix(rows, columns);
    tableRows().rowFilled = nullptr;
}

int32_t solvedRowCell(int32_t column) { return rowCell(rowTold, column); }

}  // namespace align
