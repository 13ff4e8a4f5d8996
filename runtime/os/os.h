// The operating-system services the console runtime needs, and nothing more.
// One backend implements them per platform: linux_bare/ on Linux without
// the C library, posix.cpp (with linux_elf.cpp on Linux) on a POSIX C
// library, win32.cpp on Windows, and the scripted backend of the tests
// (tests/scripted_backend/). Only backends include this header, and the
// runtime's own files; the solver never does (the build gives it no path
// to it).
//
// Failed reads report the system error codes below, Windows' own values,
// whatever the platform: the streams and the exit status are defined in them.
#pragma once
#include <cstdint>

namespace align {

constexpr uint32_t OS_ACCESS_DENIED = 5;
constexpr uint32_t OS_INVALID_HANDLE = 6;
constexpr uint32_t OS_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t OS_GENERAL_FAILURE = 31;
constexpr uint32_t OS_INVALID_PARAMETER = 87;
constexpr uint32_t OS_BROKEN_PIPE = 109;  // the writer has finished: end of input
constexpr uint32_t OS_BAD_ADDRESS = 998;
constexpr uint32_t OS_CONNECTION_RESET = 10054;  // the peer reset the connection: data was lost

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
// Bytes already read from `handle` past the caller's place, where a backend
// reads ahead: the next osRead calls of `size` bytes give them first, in
// turn, min(size, what is left of them) each, and cannot fail. The bytes
// the last osRead gave stand right before them, in the same memory, so
// that a caller may read on from its buffer into them. They change only
// with an osRead of `handle`. Their count; 0 when nothing was read ahead.
int32_t osReadAhead(OsHandle handle, const uint8_t** bytes);
// The memory standard input was read ahead into, for the caller's own use
// from now on, where the backend has such memory: the shared file offset is
// put where the caller's reads leave it, nothing more is read ahead, and
// later reads of standard input go to the system directly. Its size in
// `bytes`, and what it holds, is anything; nullptr (and 0) where the
// backend has none of its own.
uint8_t* osTakeReadAheadMemory(uintptr_t* bytes);
// Writes `size` bytes; false on failure. `written` may be short of `size`.
bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written);
bool osIsCharDevice(OsHandle handle);
// Memory about to be written: maps the pages of [begin, begin + bytes) at
// once where the system offers it, which costs less than a fault a page;
// otherwise nothing. Nothing fails: where the system refuses, the pages
// fault in as they are written.
void osMapForWriting(uint8_t* begin, uintptr_t bytes);
// Installs the process-wide fault filter; nullptr removes it.
void osSetFaultFilter(FaultFilter filter);
[[noreturn]] void osExit(uint32_t status);

// Code addresses as the linker laid them out (runtime address less the load
// slide), so reports are the same from run to run and resolve with addr2line.
uintptr_t osLinkAddress(uintptr_t runtimeAddress);
// The lowest stack address a frame walk may read.
uintptr_t osStackFloor();

#if defined(__wasm__)
// WebAssembly's code and call stack are out of memory, so the frames come
// from the host's call stack (runtime/frame.h): the frame of the caller of
// the routine that asks, and the code address that routine returns to,
// each frame laid out in memory as the report's walk reads a frame (the
// caller's frame, then the return address). The frames from the caller on
// stay where they are while it runs; a code address is the byte offset of
// the call in the module. Their routines must not be inlined.
uintptr_t osCallerFrame();
uintptr_t osReturnAddress();
#endif

}  // namespace align
