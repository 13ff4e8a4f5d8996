// The problem: the cost model over the 48 symbols '0'..'_' and the two
// strings, as one record. The solver keeps its own (read_problem.h reads
// the statement into it), written only while the statement is read.
//
// DEFAULT_COST is one constant for three rules, on purpose: every gap cost
// and every pair cost of two different symbols starts at it, and it is the
// border rule's constant (BORDER_CONSTANT, table_passes.h), below which a
// pair cost counts as lower. What is built on the costs' bounds and the
// alphabet has a static_assert where it relies on them: the lane proof
// (table/kernel_lane_rows.h, isa/registry.cpp), profileReady's bit a symbol
// (table/table_passes.h), the profile builders' shuffle tables and the
// AVX-512 table's two registers (table/kernel_lane_rows.h,
// isa/avx512/kernel.cpp), the defaults' words (problem.cpp) and the line
// scanners' character ranges (read/scan_windows.h). doc/changing-the-code.md lists the copies outside the
// C++ code.
#pragma once
#include <cstdint>

namespace align {

constexpr int32_t MAX_COST = UINT8_MAX;  // a cost is a byte
constexpr uint8_t DEFAULT_COST{100};     // braces: a default past MAX_COST does not compile
constexpr uint8_t FIRST_SYMBOL = '0';
constexpr uint8_t LAST_SYMBOL = '_';
constexpr int32_t SYMBOL_COUNT = LAST_SYMBOL - FIRST_SYMBOL + 1;
constexpr int32_t STRING_CAPACITY = 1024;               // symbols and the line's CR
constexpr int32_t MAX_STRING_LENGTH = STRING_CAPACITY - 1;

struct CostModel {
    uint8_t gapCost[SYMBOL_COUNT];
    uint8_t pairCost[SYMBOL_COUNT][SYMBOL_COUNT];  // symmetric at all times
};

// What every statement writes first, the lengths and the costs, then the
// strings, which a short statement writes only the start of.
struct Problem {
    int16_t n1;  // the strings' lengths
    int16_t n2;
    CostModel costs;
    // Position p (from 1) of a string is element p - 1; a string line's
    // CR stands after its symbols.
    uint8_t first[STRING_CAPACITY];
    uint8_t second[STRING_CAPACITY];
};

inline bool isSymbol(uint8_t c) { return c >= FIRST_SYMBOL && c <= LAST_SYMBOL; }
inline int32_t symbolIndex(uint8_t symbol) { return symbol - FIRST_SYMBOL; }

inline uint8_t gapCost(const CostModel& costs, uint8_t s) { return costs.gapCost[symbolIndex(s)]; }
inline uint8_t pairCost(const CostModel& costs, uint8_t a, uint8_t b) {
    return costs.pairCost[symbolIndex(a)][symbolIndex(b)];
}

// Every gap cost and every pair cost of two different symbols DEFAULT_COST,
// a symbol against itself 0.
void setDefaultCosts(CostModel& costs);

}  // namespace align
