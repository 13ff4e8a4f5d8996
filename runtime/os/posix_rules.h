// The rules both POSIX backends follow, each over the numbers of its own
// source (the C library's headers for posix.cpp, the kernel's values for
// the bare Linux backend): the system code that a failed call's error number
// gives the streams, whether a fault signal was raised by an instruction,
// and which fault cause it is. `Numbers` names the error, signal and
// si_code values as static constexpr members.
#pragma once
#include <cstdint>

#include "os.h"

namespace align {

template <class Numbers>
uint32_t systemCodeOf(long error) {
    switch (error) {
        case Numbers::BAD_DESCRIPTOR: return OS_INVALID_HANDLE;
        case Numbers::ACCESS:
        case Numbers::NOT_PERMITTED:
        case Numbers::IS_DIRECTORY: return OS_ACCESS_DENIED;
        case Numbers::NO_MEMORY: return OS_NOT_ENOUGH_MEMORY;
        case Numbers::INVALID: return OS_INVALID_PARAMETER;
        case Numbers::BAD_ADDRESS: return OS_BAD_ADDRESS;
        case Numbers::BROKEN_PIPE: return OS_BROKEN_PIPE;
        // Unlike a writer that has finished, a reset connection lost data.
        case Numbers::CONNECTION_RESET: return OS_CONNECTION_RESET;
        default: return OS_GENERAL_FAILURE;
    }
}

// A signal that another process sent (kill, sigqueue, tgkill) carries a
// user si_code, zero or below; the kernel's own codes are above zero. Such a
// signal is no fault of the program.
inline bool sentByProcess(long siCode) { return siCode <= 0; }

// A fault this close to the stack pointer is the stack running into its
// guard area.
constexpr uintptr_t NEAR_STACK_POINTER = uintptr_t{64} * 1024;

template <class Numbers>
FaultCause faultCauseOf(int sig, long siCode, uintptr_t faultAddress, uintptr_t stackPointer) {
    if (sig == Numbers::SEGMENTATION) {
        const bool nearStack = faultAddress + NEAR_STACK_POINTER >= stackPointer &&
                               faultAddress <= stackPointer + NEAR_STACK_POINTER;
        return nearStack ? FaultCause::stackOverflow : FaultCause::accessViolation;
    }
    if (sig == Numbers::BUS) return FaultCause::accessViolation;
    if (sig == Numbers::ILLEGAL) {
        return siCode == Numbers::ILL_PRIVILEGED_OPCODE || siCode == Numbers::ILL_PRIVILEGED_REGISTER
                   ? FaultCause::privilegedInstruction
                   : FaultCause::illegalInstruction;
    }
    if (sig != Numbers::ARITHMETIC) return FaultCause::otherError;
    switch (siCode) {
        case Numbers::FPE_INT_DIVIDE: return FaultCause::intDivideByZero;
        case Numbers::FPE_INT_OVERFLOW: return FaultCause::intOverflow;
        case Numbers::FPE_FLOAT_DIVIDE: return FaultCause::floatDivideByZero;
        case Numbers::FPE_FLOAT_OVERFLOW: return FaultCause::floatOverflow;
        case Numbers::FPE_FLOAT_UNDERFLOW: return FaultCause::floatUnderflow;
        case Numbers::FPE_FLOAT_INEXACT: return FaultCause::floatInexact;
        case Numbers::FPE_FLOAT_INVALID: return FaultCause::floatInvalid;
        case Numbers::FPE_SUBSCRIPT: return FaultCause::boundsExceeded;
        default: return FaultCause::otherError;
    }
}

}  // namespace align
