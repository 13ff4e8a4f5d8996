// Start-up, the failure path and the end of the program.
//
// Every read and write is followed by stopOnIoError: a pending code there is
// recorded by failProgram with the check's address and its routine's frame,
// and endProgram writes the failure report and exits with the code's low
// 8 bits. endProgram never returns and unwinds nothing.
#pragma once
#include <cstdint>

#include "os/os.h"

// Keeps a routine out of line and uncloned, so that its frame and return
// address appear in a failure report as the source shows them.
#if defined(__clang__)
#define ALIGN_OWN_FRAME __attribute__((noinline))
#else
#define ALIGN_OWN_FRAME __attribute__((noipa))
#endif

namespace align {

// The failure record; failureAddress 0 means no failure is recorded.
extern uint16_t failureCode;
extern uintptr_t failureAddress;
extern uintptr_t failureFrame;
extern uint16_t exitStatus;
// The driver's frame: the call-chain walk ends there, as if the driver had
// been entered with a null frame pointer.
extern uintptr_t driverFrame;

// The driver's first step: installs the fault filter, binds standard input
// and output, clears ioErrorCode and records the caller as the driver.
ALIGN_OWN_FRAME void startRuntime();

ALIGN_OWN_FRAME void stopOnIoError();
// For a check of the caller's own: fails with `code` at the call's address.
ALIGN_OWN_FRAME void failAtCheck(uint16_t code);
[[noreturn]] void failProgram(uint16_t code, uintptr_t address, uintptr_t frame);
[[noreturn]] void endProgram();

void faultFilter(const Fault& fault);
uint16_t faultCode(FaultCause cause);

// The report on reportOutput, and the walk of saved frame pointers.
void writeFailureReport();
void writeCallChain();
void writeCodeAddress(uintptr_t address);  // "  $" and 8 hex digits

}  // namespace align
