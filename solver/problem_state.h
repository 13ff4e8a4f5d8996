// What a run of the solver changes: the problem that readProblem reads the
// statement into and the table passes solve, the rows the passes keep, and
// the rows' own memory for their arrays. The program keeps them in its
// static data, where the passes reach them at fixed places (the problem and
// the rows beside the runtime's small statics, on pages every run touches;
// the own memory, a large buffer, apart, where a run that lends the rows
// memory, as the program's driver does, leaves it untouched); the library
// (ALIGN_CONTEXTS) keeps them in each context, which the calling thread
// names for the length of a run.
#pragma once
#include "runtime/frame.h"
#include "solver/problem.h"
#include "table/table_passes.h"

namespace align {

#if ALIGN_CONTEXTS
struct SolverState {
    AlignRows rows;
    Problem problem;
    alignas(LINE_BYTES) uint8_t rowMemory[ROW_BLOCK_BYTES];
};
extern thread_local SolverState* solverOfThread;
inline Problem& problem() { return solverOfThread->problem; }
inline AlignRows& tableRows() { return solverOfThread->rows; }
inline uint8_t* ownRowMemory() { return solverOfThread->rowMemory; }
#else
extern Problem problemOfProgram;
extern AlignRows rowsOfProgram;
// A whole number of pages, so that what the link lays out after it starts
// on a page of its own.
constexpr size_t ROW_MEMORY_OF_PROGRAM_BYTES = (ROW_BLOCK_BYTES + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
extern uint8_t rowMemoryOfProgram[ROW_MEMORY_OF_PROGRAM_BYTES];
inline Problem& problem() { return problemOfProgram; }
inline AlignRows& tableRows() { return rowsOfProgram; }
inline uint8_t* ownRowMemory() { return rowMemoryOfProgram; }
#endif

inline uint8_t gapCost(uint8_t s) { return gapCost(problem().costs, s); }
inline uint8_t pairCost(uint8_t a, uint8_t b) { return pairCost(problem().costs, a, b); }

// What a count and a cost keep of the numbers read: the low 16 bits as a
// signed value, and the low 8 bits. Macros, not inline functions:
// readProblem uses them right after its checks, where a failure report's
// address would name an inlined function instead of readProblem.
#define ALIGN_COUNT_OF(number) static_cast<int16_t>(static_cast<uint16_t>((number) & 0xFFFF))
#define ALIGN_COST_OF(number) static_cast<uint8_t>((number) & 0xFF)

}  // namespace align
