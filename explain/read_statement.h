// Reads a problem statement the way readProblem does, with the reader's own
// operations in readProblem's order, and keeps what each line did. It sets
// the solver's cost model and strings as readProblem would; where align
// would end with a failure, it records the failure and stops reading.
#pragma once
#include "runtime/stream.h"
#include "statement.h"

namespace align::explain {

void readStatement(TextReader& in, Statement& statement);

}  // namespace align::explain
