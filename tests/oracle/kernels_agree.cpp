#include "kernels_agree.h"

#include "full_table.h"
#include "solver/solve.h"
#include "solver/table/table_passes.h"

namespace align::oracle {

namespace {

// The first cell of a run that differs from the table, if any: the answer,
// then the last row from column 2 on.
bool disagrees(KernelRun& run) {
    run.column = 0;
    run.value = resultCell();
    run.expected = table[problem().n1][problem().n2];
    if (run.value != run.expected) return true;
    if (problem().n1 < 2) return false;
    for (int32_t j = 2; j <= problem().n2; ++j) {
        run.column = j;
        run.value = lastRowCell(j);
        run.expected = table[problem().n1][j];
        if (run.value != run.expected) return true;
    }
    return false;
}

// The rows as the solve tells them, each against the table's: the first
// cell that differs.
KernelRun* rowRun;
bool rowDiffers;
void checkRow(int32_t i) {
    for (int32_t j = 2; j <= problem().n2 && !rowDiffers; ++j) {
        const int32_t value = solvedRowCell(j);
        if (value != table[i][j]) {
            rowDiffers = true;
            rowRun->row = i;
            rowRun->column = j;
            rowRun->value = value;
            rowRun->expected = table[i][j];
        }
    }
}

bool rowsDisagree(KernelRun& run) {
    rowRun = &run;
    rowDiffers = false;
    solvePrefixRows(problem().n1, problem().n2, checkRow);
    return rowDiffers;
}

}  // namespace

KernelCheck checkKernel(const KernelEntry& kernel) {
    KernelCheck check;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        if ((kernel.policies >> bit & 1) == 0) continue;
        KernelEntry variant = kernel;
        variant.policy = static_cast<ProfilePolicy>(bit);
        forceEntry<Kernels>(variant);
        fillBorder();
        fillInterior();
        KernelRun run{&kernel, variant.policy};
        if (disagrees(run) || rowsDisagree(run)) {
            if (check.disagreements == 0) check.first = run;
            ++check.disagreements;
        }
        ++check.runs;
    }
    resetChoice<Kernels>();
    return check;
}

KernelCheck checkEveryKernel() {
    KernelCheck check;
    for (const KernelEntry& kernel : Kernels::entries()) {
        if (!entryRuns(kernel)) continue;
        const KernelCheck part = checkKernel(kernel);
        if (check.disagreements == 0) check.first = part.first;
        check.runs += part.runs;
        check.disagreements += part.disagreements;
    }
    return check;
}

std::string describe(const KernelRun& run) {
    const std::string where = (run.row == 0 ? "" : "row " + std::to_string(run.row) + " ") +
                              (run.column == 0 ? "the answer" : "column " + std::to_string(run.column));
    return std::string("kernel ") + (run.kernel != nullptr ? run.kernel->choice.name : "?") + " policy " +
           std::to_string(static_cast<int>(run.policy)) + " " + where + ": " + std::to_string(run.value) +
           ", the table " + std::to_string(run.expected);
}

}  // namespace align::oracle
