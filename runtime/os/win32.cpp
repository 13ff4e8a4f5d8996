// Win32 backend: the kernel32 services themselves. Standard handles from
// GetStdHandle, ReadFile and WriteFile as they are (a broken pipe is the
// end of input to the streams), GetFileType for the report's limit, the
// unhandled-exception filter as the fault filter, and ExitProcess.
#include <windows.h>

#include "os.h"

// The image's own header, at its load address; ALIGN_IMAGE_BASE is the base
// the linker was told, so the difference is the load slide.
extern "C" IMAGE_DOS_HEADER __ImageBase;  // NOLINT(bugprone-reserved-identifier): the linker's name

namespace align {

namespace {

uint32_t lastError;
FaultFilter installedFilter;

// The streams keep handles as integers.
HANDLE toHandle(OsHandle handle) { return reinterpret_cast<HANDLE>(handle); }  // NOLINT(performance-no-int-to-ptr)

FaultCause causeOf(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return FaultCause::accessViolation;
        case EXCEPTION_ILLEGAL_INSTRUCTION: return FaultCause::illegalInstruction;
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return FaultCause::boundsExceeded;
        case EXCEPTION_FLT_DENORMAL_OPERAND: return FaultCause::floatDenormal;
        case EXCEPTION_FLT_DIVIDE_BY_ZERO: return FaultCause::floatDivideByZero;
        case EXCEPTION_FLT_INEXACT_RESULT: return FaultCause::floatInexact;
        case EXCEPTION_FLT_INVALID_OPERATION: return FaultCause::floatInvalid;
        case EXCEPTION_FLT_OVERFLOW: return FaultCause::floatOverflow;
        case EXCEPTION_FLT_STACK_CHECK: return FaultCause::floatStackCheck;
        case EXCEPTION_FLT_UNDERFLOW: return FaultCause::floatUnderflow;
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return FaultCause::intDivideByZero;
        case EXCEPTION_INT_OVERFLOW: return FaultCause::intOverflow;
        case EXCEPTION_PRIV_INSTRUCTION: return FaultCause::privilegedInstruction;
        case EXCEPTION_STACK_OVERFLOW: return FaultCause::stackOverflow;
        case STATUS_CONTROL_C_EXIT: return FaultCause::controlBreak;
        default: break;
    }
    // Both top bits set: error severity.
    return (code & 0xC0000000u) == 0xC0000000u ? FaultCause::otherError : FaultCause::other;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
    const CONTEXT* c = info->ContextRecord;
#if defined(_M_X64) || defined(__x86_64__)
    const uintptr_t frame = c->Rbp;
#else
    const uintptr_t frame = c->Ebp;
#endif
    FaultFilter filter = installedFilter;
    if (filter == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    filter(Fault{causeOf(info->ExceptionRecord->ExceptionCode),
                 reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress), frame});
    return EXCEPTION_EXECUTE_HANDLER;  // not reached: the filter ends the process
}

}  // namespace

OsHandle osStandardHandle(StdHandle which) {
    return reinterpret_cast<OsHandle>(
        GetStdHandle(which == StdHandle::input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE));
}

bool osRead(OsHandle handle, uint8_t* buffer, int32_t size, int32_t* count) {
    DWORD n = 0;
    const BOOL ok = ReadFile(toHandle(handle), buffer, static_cast<DWORD>(size), &n, nullptr);
    *count = ok != 0 ? static_cast<int32_t>(n) : 0;
    if (ok == 0) lastError = GetLastError();
    return ok != 0;
}

uint32_t osLastError() { return lastError; }

// Reads go straight to the system: nothing is read ahead.
int32_t osReadAhead(OsHandle /*handle*/, const uint8_t** bytes) {
    *bytes = nullptr;
    return 0;
}

uint8_t* osTakeReadAheadMemory(uintptr_t* bytes) {
    *bytes = 0;
    return nullptr;
}

bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written) {
    DWORD n = 0;
    const BOOL ok = WriteFile(toHandle(handle), data, static_cast<DWORD>(size), &n, nullptr);
    *written = static_cast<int32_t>(n);
    if (ok == 0) lastError = GetLastError();
    return ok != 0;
}

bool osIsCharDevice(OsHandle handle) {
    return GetFileType(toHandle(handle)) == FILE_TYPE_CHAR;
}

// Windows maps a page of the image's zeroed data at its first write; the
// program asks nothing more of it.
void osMapForWriting(uint8_t* /*begin*/, uintptr_t /*bytes*/) {}

void osSetFaultFilter(FaultFilter filter) {
    if (filter != nullptr && installedFilter == nullptr) {
        // A stack overflow is raised with room left for the report; without
        // it a 64-bit process has too little stack to take the exception.
        // Best effort: where it is refused, an overflow gets what is left.
        ULONG reserve = 64 * 1024;
        SetThreadStackGuarantee(&reserve);
    }
    installedFilter = filter;
    SetUnhandledExceptionFilter(filter != nullptr ? onUnhandledException : nullptr);
}

void osExit(uint32_t status) { ExitProcess(status); }

uintptr_t osLinkAddress(uintptr_t runtimeAddress) {
    const uintptr_t slide = reinterpret_cast<uintptr_t>(&__ImageBase) - uintptr_t{ALIGN_IMAGE_BASE};
    return runtimeAddress - slide;
}

uintptr_t osStackFloor() {
    // The thread information block's StackLimit: the lowest committed, and
    // so readable, address of the stack.
    uintptr_t limit = 0;
#if defined(__x86_64__)
    __asm__("movq %%gs:0x10, %0" : "=r"(limit));
#else
    __asm__("movl %%fs:0x8, %0" : "=r"(limit));
#endif
    return limit;
}

}  // namespace align
