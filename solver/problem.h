// The problem: the cost model over the 48 symbols '0'..'_' and the two
// strings. Written only while the problem statement is read.
//
// DEFAULT_COST is one constant for three rules, on purpose: every gap cost
// and every pair cost of two different symbols starts at it, and it is the
// border rule's constant (BORDER_CONSTANT, table_passes.h), below which a
// pair cost counts as lower. What is built on the costs' bounds and the
// alphabet has a static_assert where it relies on them: the lane proof
// (kernel_lane_rows.h, kernel_registry.cpp), profileReady's bit a symbol
// (table_passes.h), the x86 profile builders (kernel_x86.cpp), the
// defaults' words (problem.cpp) and the reader's character ranges
// (read_problem.h). The README's "Changing the code" lists the copies
// outside the C++ code.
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

extern CostModel costModel;
// Position p (from 1) of a string is element p - 1.
extern uint8_t firstString[STRING_CAPACITY];
extern uint8_t secondString[STRING_CAPACITY];
extern int16_t n1;
extern int16_t n2;

inline bool isSymbol(uint8_t c) { return c >= FIRST_SYMBOL && c <= LAST_SYMBOL; }
inline int32_t symbolIndex(uint8_t symbol) { return symbol - FIRST_SYMBOL; }

inline uint8_t gapCost(uint8_t s) { return costModel.gapCost[symbolIndex(s)]; }
inline uint8_t pairCost(uint8_t a, uint8_t b) {
    return costModel.pairCost[symbolIndex(a)][symbolIndex(b)];
}

void setDefaultCosts();

}  // namespace align
