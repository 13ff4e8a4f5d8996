// What the POSIX backends need to know that POSIX leaves to each system: the
// registers saved in a signal's context, how far the main thread's stack may
// grow, and where the image was loaded (osLinkAddress, os.h). linux_elf.cpp
// supplies them for Linux (x86-64, i386, AArch64) with ELF images, to the
// C library's backend and the bare one alike; a port to another POSIX
// system replaces that file. None of these calls the C library.
#pragma once
#include <cstdint>

namespace align {

struct FaultRegisters {
    uintptr_t pc;     // the faulting instruction
    uintptr_t frame;  // the frame pointer at the fault
    uintptr_t stack;  // the stack pointer at the fault
};

// `signalContext` is the third argument of an SA_SIGINFO handler.
FaultRegisters faultRegisters(const void* signalContext);

// The lowest address the main thread's stack can reach, for a stack whose
// top is close to `nearTop` and whose size limit is `limitBytes`
// (UINT64_MAX for none).
uintptr_t mainStackFloor(uintptr_t nearTop, uint64_t limitBytes);

}  // namespace align
