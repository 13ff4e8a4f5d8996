// The fault filter of the bare Linux backend: handlers for SIGSEGV, SIGBUS,
// SIGILL and SIGFPE on an alternate stack of their own, installed by raw
// rt_sigaction with the runtime's own return trampoline, and unblocked in
// case they were blocked when the process was started. A signal that
// another process sent (its code <= 0) is no fault of the program: it gets
// the default action and ends the process as it would any program, without
// a report.
#include "bare_start.h"
#include "linux_abi.h"
#include "linux_syscalls.h"
#include "os.h"
#include "stdin_blocks.h"

namespace align {

namespace {

using namespace linux_kernel;

constexpr int FAULT_SIGNALS[] = {SIG_SEGV, SIG_BUS, SIG_ILL, SIG_FPE};
constexpr uintptr_t NEAR_STACK_POINTER = uintptr_t{64} * 1024;
constexpr uint64_t HANDLER_FLAGS = SA_SIGINFO_FLAG | SA_ONSTACK_FLAG | SA_RESTORER_FLAG | SA_NODEFER_FLAG;

FaultFilter installedFilter;
alignas(16) uint8_t alternateStack[64 * 1024];

uintptr_t contextWord(const void* context, uint32_t offset) {
    return *reinterpret_cast<const uintptr_t*>(static_cast<const uint8_t*>(context) + offset);
}

FaultCause classify(int sig, const KernelSigInfo& info, uintptr_t sp) {
    switch (sig) {
        case SIG_SEGV: {
            // A fault right at the stack pointer is the stack running into
            // its guard area.
            const uintptr_t a = info.faultAddress;
            if (a + NEAR_STACK_POINTER >= sp && a <= sp + NEAR_STACK_POINTER) return FaultCause::stackOverflow;
            return FaultCause::accessViolation;
        }
        case SIG_BUS: return FaultCause::accessViolation;
        case SIG_ILL:
            if (info.code == ILL_PRIVILEGED_OPCODE || info.code == ILL_PRIVILEGED_REGISTER) {
                return FaultCause::privilegedInstruction;
            }
            return FaultCause::illegalInstruction;
        case SIG_FPE:
            switch (info.code) {
                case FPE_INT_DIVIDE: return FaultCause::intDivideByZero;
                case FPE_INT_OVERFLOW: return FaultCause::intOverflow;
                case FPE_FLOAT_DIVIDE: return FaultCause::floatDivideByZero;
                case FPE_FLOAT_OVERFLOW: return FaultCause::floatOverflow;
                case FPE_FLOAT_UNDERFLOW: return FaultCause::floatUnderflow;
                case FPE_FLOAT_INEXACT: return FaultCause::floatInexact;
                case FPE_FLOAT_INVALID: return FaultCause::floatInvalid;
                case FPE_SUBSCRIPT: return FaultCause::boundsExceeded;
                default: return FaultCause::otherError;
            }
        default: return FaultCause::otherError;
    }
}

void setHandler(int sig, uintptr_t handler) {
    KernelSigaction action{handler, HANDLER_FLAGS, reinterpret_cast<uintptr_t>(&alignSignalReturn), 0};
    systemCall(Syscall::rtSigaction, sig, pointerArgument(&action), 0, SIGNAL_SET_BYTES);
}

void unblockSignals(uint64_t set) {
    systemCall(Syscall::rtSigprocmask, SIG_UNBLOCK_HOW, pointerArgument(&set), 0, SIGNAL_SET_BYTES);
}

void onFault(int sig, KernelSigInfo* info, void* context) {
    const FaultFilter filter = installedFilter;
    if (info->code <= 0) {
        // Sent, not raised: end the way the signal ends any program.
        returnStdinReadAhead();
        setHandler(sig, HANDLER_DEFAULT);
        unblockSignals(signalBit(sig));
        systemCall(Syscall::tgkill, systemCall(Syscall::getpid), systemCall(Syscall::gettid), sig);
        return;
    }
    if (filter == nullptr) {
        setHandler(sig, HANDLER_DEFAULT);
        return;  // the fault recurs and ends the process the default way
    }
    const uintptr_t sp = contextWord(context, CONTEXT_OFFSETS.stack);
    filter(Fault{classify(sig, *info, sp), contextWord(context, CONTEXT_OFFSETS.pc),
                 contextWord(context, CONTEXT_OFFSETS.frame)});
}

void installHandlers() {
    KernelSignalStack altStack{alternateStack, 0, sizeof alternateStack};
    systemCall(Syscall::sigaltstack, pointerArgument(&altStack), 0);
    uint64_t handled = 0;
    for (int sig : FAULT_SIGNALS) {
        setHandler(sig, reinterpret_cast<uintptr_t>(&onFault));
        handled |= signalBit(sig);
    }
    // A blocked mask survives exec; a blocked fault would bypass the filter.
    unblockSignals(handled);
}

}  // namespace

void osSetFaultFilter(FaultFilter filter) {
    if (filter != nullptr && installedFilter == nullptr) installHandlers();
    if (filter == nullptr && installedFilter != nullptr) {
        for (int sig : FAULT_SIGNALS) setHandler(sig, HANDLER_DEFAULT);
    }
    installedFilter = filter;
}

}  // namespace align
