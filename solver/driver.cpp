// alignMain, the main routine: the runtime started, the problem read, the
// table filled, D[n1][n2] written on its own line, the program ended.
#include "driver.h"

#include "runtime/memory.h"
#include "runtime/program.h"
#include "runtime/writer.h"
#include "solver/read_problem.h"
#include "table/table_passes.h"

namespace align {

namespace {

// The statement is read: the rows' arrays may lie where its bytes were
// read ahead, on pages the reading has touched already. Out of line, so
// that the instruction after the call of readProblem, which a failure
// report shows, is alignMain's own.
ALIGN_OWN_FRAME void lendSpentInput() {
    uintptr_t bytes = 0;
    uint8_t* const memory = takeReadAheadMemory(&bytes);
    lendRowMemory(memory, bytes);
}

}  // namespace

void alignMain() {
    startRuntime();
    readProblem();
    lendSpentInput();
    fillBorder();
    fillInterior();
    TextWriter& out = standardOutput();
    writeSigned(0, out, resultCell());
    stopOnIoError();
    writeLineEnd(out);
    stopOnIoError();
    endProgram();
}

}  // namespace align
