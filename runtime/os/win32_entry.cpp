// The Windows program's entry point, in place of the C runtime's start-up:
// the process starts here and enters the driver, which never returns (it
// ends the process with ExitProcess). Nothing of a C runtime is needed
// before it: the program has no static constructors and no heap.
#include "solver/driver.h"

// 32-bit Windows enters a process with a stack aligned to 4 bytes only;
// the code below expects the 16 of the calling convention.
extern "C" __attribute__((force_align_arg_pointer)) void alignWindowsStart() { align::alignMain(); }
