// Every interior kernel against the full-table recurrence, for the unit
// tests and the fuzz target: on the problem that stands in the cost model
// and the strings, once solveFullTable has filled the table.
#pragma once
#include <cstdint>
#include <string>

#include "solver/isa/registry.h"

namespace align::oracle {

// One kernel's run under one profile policy that gave another value than
// the table.
struct KernelRun {
    const KernelEntry* kernel = nullptr;
    ProfilePolicy policy = ProfilePolicy::cachePerSymbol;
    int32_t row = 0;     // a row told as it was filled that differs; 0: the last row
    int32_t column = 0;  // its first column that differs; 0: the answer
    int32_t value = 0;   // the kernel's
    int32_t expected = 0;
};

struct KernelCheck {
    int32_t runs = 0;           // the kernel and policy pairs run
    int32_t disagreements = 0;  // the runs that differ from the table
    KernelRun first;            // the first of them
};

// `kernel` under every profile policy it has: the answer D[n1][n2] and,
// with n1 >= 2, every cell of the last row, and every interior row as the
// solve tells it (solvePrefixRows). The kernel choice is reset afterwards.
KernelCheck checkKernel(const KernelEntry& kernel);
// Every kernel of the registry that this processor runs, the same way.
KernelCheck checkEveryKernel();

// "kernel NAME policy P row I column J: V, the table V'" (column 0: the
// answer; no row: the last row).
std::string describe(const KernelRun& run);

}  // namespace align::oracle
