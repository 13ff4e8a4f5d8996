#include "table.h"

#include <algorithm>

#include "solver/read_problem.h"
#include "solver/solve.h"

namespace align::explain {

namespace {

constexpr int32_t SIDE = MAX_STRING_LENGTH + 1;
int32_t values[SIDE * SIDE];
uint8_t moves[SIDE * SIDE];

int32_t& cellRef(const Table& table, int32_t row, int32_t column) {
    return values[row * table.columns + column];
}

const Table* filling;  // the table solvePrefixRows fills

int32_t moveCost(const Table& table, Move move, int32_t row, int32_t column) {
    const Problem& problem = problemRead();
    const uint8_t a = problem.first[row - 1];
    const uint8_t b = problem.second[column - 1];
    switch (move) {
        case Move::diagonal: return pairCost(problem.costs, a, b);
        case Move::left: return gapCost(problem.costs, b);
        case Move::above: return gapCost(problem.costs, a);
        case Move::zero:
        case Move::border: break;
    }
    return valueAt(table, row, column);
}

// The move of an interior cell: the first of the three, in their order,
// whose sum is the cell's value.
bool interiorMove(const Table& table, int32_t row, int32_t column, Move& move) {
    const int32_t value = valueAt(table, row, column);
    for (Move candidate : {Move::diagonal, Move::left, Move::above}) {
        const int32_t from = candidate == Move::diagonal ? valueAt(table, row - 1, column - 1)
                             : candidate == Move::left   ? valueAt(table, row, column - 1)
                                                         : valueAt(table, row - 1, column);
        if (value == from + moveCost(table, candidate, row, column)) {
            move = candidate;
            return true;
        }
    }
    return false;
}

Cell before(Cell cell, Move move) {
    switch (move) {
        case Move::diagonal: return {cell.row - 1, cell.column - 1};
        case Move::left: return {cell.row, cell.column - 1};
        case Move::above: return {cell.row - 1, cell.column};
        case Move::zero:
        case Move::border: break;
    }
    return cell;
}

}  // namespace

const int32_t* tableValues() { return values; }
const uint8_t* tableMoves() { return moves; }

int32_t valueAt(const Table& table, int32_t row, int32_t column) { return values[row * table.columns + column]; }

Move moveAt(const Table& table, int32_t row, int32_t column) {
    return static_cast<Move>(moves[row * table.columns + column]);
}

bool fillTable(Table& table, std::string& error) {
    const int32_t rowsRead = problemRead().n1;
    const int32_t columnsRead = problemRead().n2;
    table = Table{};
    table.rows = rowsRead + 1;
    table.columns = columnsRead + 1;
    for (int32_t j = 0; j <= columnsRead; ++j) {
        solvePrefix(0, j);
        cellRef(table, 0, j) = prefixAnswer();
    }
    for (int32_t i = 1; i <= rowsRead; ++i) {
        solvePrefix(i, 0);
        cellRef(table, i, 0) = prefixAnswer();
        if (columnsRead >= 1) {
            solvePrefix(i, 1);
            cellRef(table, i, 1) = prefixAnswer();
        }
    }
    for (int32_t j = 2; j <= columnsRead && rowsRead >= 1; ++j) {
        solvePrefix(1, j);
        cellRef(table, 1, j) = prefixAnswer();
    }
    // The interior, every row of it in one solve.
    filling = &table;
    solvePrefixRows(rowsRead, columnsRead, [](int32_t i) {
        for (int32_t j = 2; j < filling->columns; ++j) cellRef(*filling, i, j) = solvedRowCell(j);
    });
    table.answer = prefixAnswer();
    if (table.answer != valueAt(table, rowsRead, columnsRead)) {
        error = "the table's final cell, " + std::to_string(valueAt(table, rowsRead, columnsRead)) +
                ", is not the solver's answer, " + std::to_string(table.answer);
        return false;
    }

    for (int32_t i = 0; i <= rowsRead; ++i) {
        for (int32_t j = 0; j <= columnsRead; ++j) {
            Move move = i == 0 || j == 0 ? Move::zero : Move::border;
            if (i >= 2 && j >= 2 && !interiorMove(table, i, j, move)) {
                error = "D[" + std::to_string(i) + "][" + std::to_string(j) + "] = " +
                        std::to_string(valueAt(table, i, j)) + " is the sum of none of its three moves";
                return false;
            }
            moves[i * table.columns + j] = static_cast<uint8_t>(move);
        }
    }

    Cell cell{rowsRead, columnsRead};
    while (cell.row >= 2 && cell.column >= 2) {
        const Move move = moveAt(table, cell.row, cell.column);
        table.path.push_back({cell, move, moveCost(table, move, cell.row, cell.column)});
        cell = before(cell, move);
    }
    table.path.push_back({cell, moveAt(table, cell.row, cell.column), valueAt(table, cell.row, cell.column)});
    std::reverse(table.path.begin(), table.path.end());
    for (size_t k = 1; k < table.path.size(); ++k) {
        const PathStep& step = table.path[k];
        if (table.runs.empty() || table.runs.back().move != step.move) table.runs.push_back({step.move, 0, 0, step.cell});
        Run& run = table.runs.back();
        ++run.steps;
        run.cost += step.cost;
        run.last = step.cell;
    }
    return true;
}

const char* moveName(Move move) {
    switch (move) {
        case Move::zero: return "zero";
        case Move::border: return "border";
        case Move::diagonal: return "diagonal";
        case Move::left: return "left";
        case Move::above: return "above";
    }
    return "?";
}

}  // namespace align::explain
