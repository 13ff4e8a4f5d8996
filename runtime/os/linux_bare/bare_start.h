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
// alignStartUp writes it before the image is relocated, so it is reached
// without the GOT (hidden: an address relative to the code, which needs no
// relocation on any processor; a default-visibility object would be
// reached through a GOT entry not yet relocated, as on aarch64).
extern __attribute__((visibility("hidden"))) uintptr_t initialStackTop;

}  // namespace align

extern "C" {
void alignStartUp(uintptr_t* initialStack);
// The signal return trampoline: the rt_sigreturn system call, which a
// handler returns into (SA_RESTORER).
void alignSignalReturn();
}
