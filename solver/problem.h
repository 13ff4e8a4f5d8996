// Reading the problem statement from standard input into the cost model and
// the two strings. Every read is followed by stopOnIoError; a character that
// is not a symbol where one is expected, or a 1024th symbol, fails with 201.
#pragma once
#include "runtime/own_frame.h"

namespace align {

ALIGN_OWN_FRAME void readProblem();

}  // namespace align
