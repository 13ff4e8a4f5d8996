// The operating-system services the console runtime needs, and nothing more.
// One backend implements them per platform (posix.cpp; scripted.cpp for tests
// and fuzzing). Error codes are the system error codes the streams expect:
// 6 for an invalid handle, 109 for a broken pipe (end of input), and so on.
#pragma once
#include <cstdint>

namespace align {

using OsHandle = intptr_t;

enum class StdHandle : uint8_t { input, output };

// Why the processor stopped the program, independent of the platform.
enum class FaultCause : uint8_t {
    accessViolation,
    illegalInstruction,
    privilegedInstruction,
    stackOverflow,
    boundsExceeded,
    intDivideByZero,
    intOverflow,
    floatDenormal,
    floatDivideByZero,
    floatInexact,
    floatInvalid,
    floatOverflow,
    floatStackCheck,
    floatUnderflow,
    controlBreak,
    otherError,  // an error-severity cause not listed above
    other,
};

struct Fault {
    FaultCause cause;
    uintptr_t address;  // the faulting instruction
    uintptr_t frame;    // the frame pointer at the fault
};

using FaultFilter = void (*)(const Fault&);

OsHandle osStandardHandle(StdHandle which);
// Reads up to `size` bytes; false on failure, with the code in osLastError().
bool osRead(OsHandle handle, uint8_t* buffer, int32_t size, int32_t* count);
uint32_t osLastError();
// Writes `size` bytes; false on failure. `written` may be short of `size`.
bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written);
bool osIsCharDevice(OsHandle handle);
// Installs the process-wide fault filter; nullptr removes it.
void osSetFaultFilter(FaultFilter filter);
[[noreturn]] void osExit(uint32_t status);

// Code addresses as the linker laid them out (runtime address less the load
// slide), so reports are the same from run to run and resolve with addr2line.
uintptr_t osLinkAddress(uintptr_t runtimeAddress);
// The lowest stack address a frame walk may read.
uintptr_t osStackFloor();

}  // namespace align
