// The benchmarks' largest problem: two strings of MAX_STRING_LENGTH
// symbols and a whole cost model, drawn from a fixed seed, so that the
// native kernels (solver_bench.cpp) and the browser's (wasm/kernel_rates.cpp)
// fill the same table and their cell rates stand side by side.
#pragma once
#include <cstdint>
#include <random>

#include "problem_state.h"

namespace align {

inline void makeLargestProblem() {
    std::mt19937 rng(2026);
    setDefaultCosts(problem().costs);
    for (auto& g : problem().costs.gapCost) g = static_cast<uint8_t>(rng() % 256);
    for (int32_t a = 0; a < SYMBOL_COUNT; ++a) {
        for (int32_t b = a; b < SYMBOL_COUNT; ++b) {
            problem().costs.pairCost[a][b] = problem().costs.pairCost[b][a] = static_cast<uint8_t>(rng() % 256);
        }
    }
    problem().n1 = problem().n2 = MAX_STRING_LENGTH;
    for (int32_t i = 0; i < problem().n1; ++i) {
        problem().first[i] = static_cast<uint8_t>(FIRST_SYMBOL + rng() % SYMBOL_COUNT);
        problem().second[i] = static_cast<uint8_t>(FIRST_SYMBOL + rng() % SYMBOL_COUNT);
    }
}

}  // namespace align
