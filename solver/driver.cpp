#include "driver.h"

#include "align_table.h"
#include "read_problem.h"
#include "runtime/program.h"
#include "runtime/writer.h"

namespace align {

void alignMain() {
    startRuntime();
    readProblem();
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
