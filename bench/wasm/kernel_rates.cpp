// The interior kernels' cell rates in a browser (bench/live_bench.py): each
// kernel the WebAssembly build's registry holds, forced by name, fills the
// largest problem's table as solver_bench does natively; the full-table
// recurrence gives the answer each must reach. The page's script times
// the calls.
#include <cstdint>

#include "../largest_problem.h"
#include "full_table.h"
#include "solver/isa/registry.h"

namespace align {
namespace {

SolverState solver;

}  // namespace
}  // namespace align

using namespace align;

extern "C" {

__attribute__((export_name("alignBenchKernels"))) int32_t alignBenchKernels() {
    return static_cast<int32_t>(Kernels::entries().size());
}

__attribute__((export_name("alignBenchKernelName"))) const char* alignBenchKernelName(int32_t kernel) {
    return Kernels::entries()[static_cast<size_t>(kernel)].choice.name;
}

// The largest problem, and its answer by the full-table recurrence.
__attribute__((export_name("alignBenchSetUp"))) int32_t alignBenchSetUp() {
    solverOfThread = &solver;
    makeLargestProblem();
    return oracle::solveFullTable();
}

// The table filled `repeats` times by the kernel: its answer, or -1 where
// it cannot run.
__attribute__((export_name("alignBenchFill"))) int32_t alignBenchFill(int32_t kernel, int32_t repeats) {
    const KernelEntry& entry = Kernels::entries()[static_cast<size_t>(kernel)];
    if (!entryRuns(entry)) return -1;
    forceEntry<Kernels>(entry);
    for (int32_t k = 0; k < repeats; ++k) {
        fillBorder();
        fillInterior();
    }
    return resultCell();
}

// Cells a fill computes.
__attribute__((export_name("alignBenchCells"))) int32_t alignBenchCells() { return problem().n1 * problem().n2; }

}  // extern "C"
