// The alignment table of the statement read, every cell from the solver's
// own passes, and why each cell holds its value: the move whose sum it
// equals, and the path of moves from the final cell back to the border.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace align::explain {

// How a cell got its value. Row 0 and column 0 hold 0; row 1 and column 1
// follow the border rule; an interior cell equals the sum of one of three
// moves, and where two or three do, the first in this order is taken:
// diagonal, from the left, from above.
enum class Move : uint8_t {
    zero,      // row 0 or column 0
    border,    // row 1 or column 1
    diagonal,  // D[i-1][j-1] + the pair cost of first[i] and second[j]
    left,      // D[i][j-1] + the gap cost of second[j]: a gap in the first string
    above,     // D[i-1][j] + the gap cost of first[i]: a gap in the second string
};

struct Cell {
    int32_t row;
    int32_t column;
};

struct PathStep {
    Cell cell;
    Move move;     // how the cell was reached (the first step: its own move)
    int32_t cost;  // what the move added (the first step: the cell's value)
};

struct Run {
    Move move;
    int32_t steps;
    int32_t cost;  // the steps' costs together
    Cell last;
};

struct Table {
    int32_t rows = 0;     // n1 + 1
    int32_t columns = 0;  // n2 + 1
    int32_t answer = 0;   // the solver's result cell, D[n1][n2]
    std::vector<PathStep> path;  // from the border to the final cell
    std::vector<Run> runs;       // the path after its first step, move by move
};

// The values and moves, row by row, rows x columns of each.
const int32_t* tableValues();
const uint8_t* tableMoves();
int32_t valueAt(const Table& table, int32_t row, int32_t column);
Move moveAt(const Table& table, int32_t row, int32_t column);

// For the solver's problem as read: false, with why in `error`, when a cell
// matches none of its moves or the cells disagree with the solver's answer.
bool fillTable(Table& table, std::string& error);

const char* moveName(Move move);

}  // namespace align::explain
