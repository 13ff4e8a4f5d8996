// The problem's storage, the program's or a context's (problem_state.h),
// and the cost model's defaults.
#include "problem_state.h"

#include <cstring>

namespace align {

#if ALIGN_CONTEXTS
thread_local SolverState* solverOfThread;
#else
// Where the bare program's link lays them out, in this order, after the
// other small statics and before the work block that the rows' arrays go
// to (runtime/os/linux_bare/program_layout.ld); elsewhere with the others.
#if defined(__ELF__)
#define ALIGN_PLACED(name) __attribute__((section(name)))
#else
#define ALIGN_PLACED(name)
#endif
ALIGN_PLACED(".bss.align_problem") Problem problemOfProgram;
ALIGN_PLACED(".bss.align_rows") AlignRows rowsOfProgram;
#undef ALIGN_PLACED
// Page-aligned, as the program's other large buffers (runtime/os/CMakeLists.txt).
alignas(PAGE_BYTES) uint8_t rowMemoryOfProgram[ROW_MEMORY_OF_PROGRAM_BYTES];
#endif

namespace {
constexpr int32_t WORD = 8;
constexpr uint64_t DEFAULT_WORD = 0x0101010101010101ull * DEFAULT_COST;  // DEFAULT_COST in every byte
static_assert(SYMBOL_COUNT % WORD == 0, "the defaults are set a word at a time");
}  // namespace

void setDefaultCosts(CostModel& costs) {
    // A word at a time: for a short statement the defaults are most of the
    // run's own work.
    for (int32_t a = 0; a < SYMBOL_COUNT; ++a) {
        uint8_t* row = costs.pairCost[a];
        for (int32_t b = 0; b < SYMBOL_COUNT; b += WORD) std::memcpy(row + b, &DEFAULT_WORD, WORD);
        row[a] = 0;
    }
    for (int32_t a = 0; a < SYMBOL_COUNT; a += WORD) std::memcpy(costs.gapCost + a, &DEFAULT_WORD, WORD);
}

}  // namespace align
