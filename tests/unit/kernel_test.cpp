// The fast passes against the full-table recurrence on random problems, with
// every row kernel this processor can run.
#include <gtest/gtest.h>

#include <random>

#include "full_table.h"
#include "solver/align_kernels.h"

namespace align {
namespace {

struct RandomProblem {
    std::mt19937 rng;

    int32_t below(int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }

    uint8_t cost() {
        switch (below(6)) {
            case 0: return 0;
            case 1: return 255;
            case 2: return static_cast<uint8_t>(below(100));  // below the border's start
            default: return static_cast<uint8_t>(below(256));
        }
    }

    int16_t length() {
        static const int16_t EDGES[] = {0, 1, 2, 3, 7, 8, 9, 10, 15, 16, 17, 18, 1022, 1023};
        switch (below(4)) {
            case 0: return EDGES[below(sizeof EDGES / sizeof EDGES[0])];
            case 1: return static_cast<int16_t>(below(MAX_STRING_LENGTH + 1));
            default: return static_cast<int16_t>(below(64));
        }
    }

    void make() {
        setDefaultCosts();
        const int32_t alphabet = 1 + below(SYMBOL_COUNT);  // small ones give many matches
        for (int32_t k = below(SYMBOL_COUNT + 1); k > 0; --k) costModel.gapCost[below(alphabet)] = cost();
        for (int32_t k = below(400); k > 0; --k) {
            int32_t a = below(alphabet), b = below(alphabet);
            costModel.pairCost[a][b] = costModel.pairCost[b][a] = cost();
        }
        n1 = length();
        n2 = length();
        for (int32_t i = 0; i < n1; ++i) firstString[i] = static_cast<uint8_t>(FIRST_SYMBOL + below(alphabet));
        for (int32_t j = 0; j < n2; ++j) secondString[j] = static_cast<uint8_t>(FIRST_SYMBOL + below(alphabet));
        // Low pair costs against the first symbols exercise the border's running best.
        for (int32_t k = below(8); k > 0; --k) {
            int32_t a = symbolIndex(n1 > 0 ? firstString[0] : FIRST_SYMBOL), b = below(alphabet);
            if (below(2) == 0 && n2 > 0) a = symbolIndex(secondString[0]);
            costModel.pairCost[a][b] = costModel.pairCost[b][a] = static_cast<uint8_t>(below(100));
        }
    }
};

TEST(RowKernels, AgreeWithTheFullTable) {
    RandomProblem problem{std::mt19937(20261222)};
    int checked = 0;
    for (int round = 0; round < 1500; ++round) {
        problem.make();
        const int32_t expected = oracle::solveFullTable();
        for (const KernelEntry& kernel : kernelRegistry()) {
            if (!kernel.available()) continue;
            forceKernel(kernel);
            fillBorder();
            fillInterior();
            ASSERT_EQ(resultCell(), expected)
                << "round " << round << " kernel " << kernel.name << " n1 " << n1 << " n2 " << n2;
            if (n1 >= 2) {
                // The whole last row, not only its end.
                for (int32_t j = 2; j <= n2; ++j) {
                    ASSERT_EQ(lastRowCell(j), oracle::table[n1][j]) << round << " " << kernel.name << " j " << j;
                }
            }
            ++checked;
        }
    }
    resetKernelChoice();
    EXPECT_GT(checked, 1500);
}

TEST(RowKernels, LargestValues) {
    // Every cost 255 except pairs, which are 0 or 255: sums near 255 * 2046.
    for (const KernelEntry& kernel : kernelRegistry()) {
        if (!kernel.available()) continue;
        setDefaultCosts();
        for (auto& g : costModel.gapCost) g = 255;
        for (auto& row : costModel.pairCost) for (auto& p : row) p = 255;
        n1 = n2 = MAX_STRING_LENGTH;
        for (int32_t i = 0; i < n1; ++i) firstString[i] = secondString[i] = static_cast<uint8_t>('0' + i % 48);
        const int32_t expected = oracle::solveFullTable();
        forceKernel(kernel);
        fillBorder();
        fillInterior();
        EXPECT_EQ(resultCell(), expected) << kernel.name;
    }
}

}  // namespace
}  // namespace align
