// Cell updates per second of the fast passes, each interior kernel under
// each profile policy it has, beside the straightforward full-table
// recurrence, on the largest problem.
#include <benchmark/benchmark.h>

#include <string>

#include "full_table.h"
#include "largest_problem.h"
#include "solver/isa/registry.h"

namespace align {
namespace {

int64_t cells() { return int64_t{problem().n1} * problem().n2; }

void fastPasses(benchmark::State& state, const KernelEntry& kernel) {
    if (!entryRuns(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    makeLargestProblem();
    forceEntry<Kernels>(kernel);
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

}  // namespace
}  // namespace align

int main(int argc, char** argv) {
    using namespace align;
    benchmark::RegisterBenchmark("full_table_recurrence", fullTable)->Unit(benchmark::kMicrosecond);
    const char* const POLICY_NAMES[] = {"cachePerSymbol", "rebuildPerRow", "lookupPerStep"};
    for (const KernelEntry& kernel : Kernels::entries()) {
        for (uint8_t policy = 0; policy < 3; ++policy) {
            if ((kernel.policies & (1U << policy)) == 0) continue;
            KernelEntry variant = kernel;
            variant.policy = static_cast<ProfilePolicy>(policy);
            const std::string name = std::string("fastPasses/") + kernel.choice.name + "/" + POLICY_NAMES[policy] +
                                     (variant.policy == kernel.policy ? " (chosen)" : "");
            benchmark::RegisterBenchmark(name.c_str(), fastPasses, variant)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
