// Cell updates per second of the fast passes, each row kernel, beside the
// straightforward full-table recurrence, on the largest problem.
#include <benchmark/benchmark.h>

#include <random>

#include "full_table.h"
#include "solver/align_table.h"

namespace align {
namespace {

void makeLargestProblem() {
    std::mt19937 rng(2026);
    setDefaultCosts();
    for (auto& g : costModel.gapCost) g = static_cast<uint8_t>(rng() % 256);
    for (int32_t a = 0; a < SYMBOL_COUNT; ++a) {
        for (int32_t b = a; b < SYMBOL_COUNT; ++b) {
            costModel.pairCost[a][b] = costModel.pairCost[b][a] = static_cast<uint8_t>(rng() % 256);
        }
    }
    n1 = n2 = MAX_STRING_LENGTH;
    for (int32_t i = 0; i < n1; ++i) {
        firstString[i] = static_cast<uint8_t>(FIRST_SYMBOL + rng() % SYMBOL_COUNT);
        secondString[i] = static_cast<uint8_t>(FIRST_SYMBOL + rng() % SYMBOL_COUNT);
    }
}

int64_t cells() { return int64_t{n1} * n2; }

void fastPasses(benchmark::State& state, KernelKind kind) {
    if (!kernelAvailable(kind)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    makeLargestProblem();
    forceKernel(kind);
    const int32_t expected = oracle::solveFullTable();
    for (auto _ : state) {
        fillBorder();
        fillInterior();
        benchmark::DoNotOptimize(resultCell());
    }
    if (resultCell() != expected) state.SkipWithError("answer differs from the full table");
    state.SetItemsProcessed(state.iterations() * cells());
}

void fullTable(benchmark::State& state) {
    makeLargestProblem();
    for (auto _ : state) benchmark::DoNotOptimize(oracle::solveFullTable());
    state.SetItemsProcessed(state.iterations() * cells());
}

BENCHMARK(fullTable)->Name("full_table_recurrence")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastPasses, portable, KernelKind::portable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastPasses, sse41, KernelKind::sse41)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fastPasses, avx2, KernelKind::avx2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace align

BENCHMARK_MAIN();
