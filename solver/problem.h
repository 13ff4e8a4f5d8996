// The problem: the cost model over the 48 symbols '0'..'_' and the two
// strings. Written only while the problem statement is read.
#pragma once
#include <cstdint>

namespace align {

constexpr uint8_t DEFAULT_COST = 100;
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
