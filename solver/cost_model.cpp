#include "cost_model.h"

namespace align {

CostModel costModel;
uint8_t firstString[STRING_CAPACITY];
uint8_t secondString[STRING_CAPACITY];
int16_t n1;
int16_t n2;

void setDefaultCosts() {
    for (int32_t a = 0; a < SYMBOL_COUNT; ++a) {
        for (int32_t b = 0; b < SYMBOL_COUNT; ++b) {
            costModel.pairCost[a][b] = a == b ? 0 : DEFAULT_COST;
        }
        costModel.gapCost[a] = DEFAULT_COST;
    }
}

}  // namespace align
