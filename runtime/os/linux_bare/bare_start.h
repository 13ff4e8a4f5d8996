// What the bare start-up (start_<processor>.S and self_relocation.cpp)
// leaves for the backend, and the routines of its own that it provides.
//
// The entry point _start clears the frame pointer, calls alignStartUp with
// the initial stack (argc, argv, envp, auxiliary vector), then calls
// main(argc, argv, envp) and exits with its result. alignStartUp relocates
// the image before anything touches relocated data.
#pragma once
#include <cstdint>

namespace align {

// The stack pointer the kernel handed to _start: the top of the main stack.
extern uintptr_t initialStackTop;

}  // namespace align

extern "C" {
void alignStartUp(uintptr_t* initialStack);
// The signal return trampoline: the rt_sigreturn system call, which a
// handler returns into (SA_RESTORER).
void alignSignalReturn();
}
