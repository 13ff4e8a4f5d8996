// The Windows program's entry point, in place of the C runtime's start-up:
// the process starts here and calls the program's main, as the bare Linux
// entry point does; main does not return (the program ends the process
// with ExitProcess), and if it did its result would be the exit status.
// Nothing of a C runtime is needed before it: the program has no static
// constructors and no heap.
#include "os.h"

// C++ lets no program call main by its own name: the program's main under
// its C symbol (with the target's prefix, "_" for 32-bit Windows).
#define ALIGN_TEXT_OF(name) #name
#define ALIGN_SYMBOL_TEXT(prefix, name) ALIGN_TEXT_OF(prefix) name
extern "C" int programMain() __asm__(ALIGN_SYMBOL_TEXT(__USER_LABEL_PREFIX__, "main"));

// mingw-w64's GCC opens every main with a call of the C runtime's hook for
// static constructors; the program has none.
extern "C" void __main() {}  // NOLINT(bugprone-reserved-identifier): the compiler's name

// 32-bit Windows enters a process with a stack aligned to 4 bytes only;
// the code below expects the 16 of the calling convention.
extern "C" __attribute__((force_align_arg_pointer)) void alignWindowsStart() {
    align::osExit(static_cast<uint32_t>(programMain()));
}
