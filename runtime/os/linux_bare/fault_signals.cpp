// The signal handlers of the bare Linux backend, on an alternate stack of
// their own, installed by raw rt_sigaction with the runtime's own return
// trampoline. The fault filter: handlers for SIGSEGV, SIGBUS, SIGILL and
// SIGFPE, unblocked in case they were blocked when the process was
// started. A signal that another process sent (its code <= 0) is no fault
// of the program: it gets the default action and ends the process as it
// would any program, without a report. The terminating signals of
// bare_signals.h: the same end, without the fault filter.
#include "bare_signals.h"
#include "bare_start.h"
#include "linux_abi.h"
#include "linux_syscalls.h"
#include "os.h"
#include "posix_platform.h"
#include "posix_rules.h"
#include "stdin_blocks.h"

namespace align {

namespace {

using namespace linux_kernel;

constexpr int FAULT_SIGNALS[] = {SIG_SEGV, SIG_BUS, SIG_ILL, SIG_FPE};
constexpr uint64_t HANDLER_FLAGS = SA_SIGINFO_FLAG | SA_ONSTACK_FLAG | SA_RESTORER_FLAG | SA_NODEFER_FLAG;
constexpr int TERMINATING_SIGNALS[] = {SIG_HUP,  SIG_INT,  SIG_QUIT, SIG_USR1,   SIG_USR2,
                                       SIG_ALRM, SIG_TERM, SIG_XCPU, SIG_VTALRM, SIG_PROF};
// The disposition goes back to the default as the handler is entered, and
// the signal stays unblocked in it: sent once more, it ends the process.
constexpr uint64_t TERMINATING_FLAGS = SA_ONSTACK_FLAG | SA_RESTORER_FLAG | SA_NODEFER_FLAG | SA_RESETHAND_FLAG;

FaultFilter installedFilter;
// Page-aligned, as the other large buffers, so that the small statics lie
// together after them (the bare program's link lays them out by alignment).
alignas(PAGE_BYTES) uint8_t alternateStack[64 * 1024];


void setHandler(int sig, uintptr_t handler) {
    KernelSigaction action{handler, HANDLER_FLAGS, reinterpret_cast<uintptr_t>(&alignSignalReturn), 0};
    systemCall(Syscall::rtSigaction, sig, pointerArgument(&action), 0, SIGNAL_SET_BYTES);
}

void unblockSignals(uint64_t set) {
    systemCall(Syscall::rtSigprocmask, SIG_UNBLOCK_HOW, pointerArgument(&set), 0, SIGNAL_SET_BYTES);
}

void sendToSelf(int sig) {
    systemCall(Syscall::tgkill, systemCall(Syscall::getpid), systemCall(Syscall::gettid), sig);
}

void onTerminatingSignal(int sig) {
    putBackStdinOffset();
    sendToSelf(sig);
}

void onFault(int sig, KernelSigInfo* info, void* context) {
    const FaultFilter filter = installedFilter;
    if (sentByProcess(info->code)) {
        // Sent, not raised: end the way the signal ends any program.
        putBackStdinOffset();
        setHandler(sig, HANDLER_DEFAULT);
        unblockSignals(signalBit(sig));
        sendToSelf(sig);
        return;
    }
    if (filter == nullptr) {
        setHandler(sig, HANDLER_DEFAULT);
        return;  // the fault recurs and ends the process the default way
    }
    const FaultRegisters registers = faultRegisters(context);
    const FaultCause cause = faultCauseOf<KernelNumbers>(sig, info->code, info->faultAddress, registers.stack);
    filter(Fault{cause, registers.pc, registers.frame});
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

void catchTerminatingSignals() {
    const KernelSigaction action{reinterpret_cast<uintptr_t>(&onTerminatingSignal), TERMINATING_FLAGS,
                                 reinterpret_cast<uintptr_t>(&alignSignalReturn), 0};
    for (int sig : TERMINATING_SIGNALS) {
        // One call sets the handler and tells the disposition before it; a
        // signal that was ignored gets that back at once. (One of those
        // that comes between the two calls ends the process: the price of
        // one call a signal in the usual case.)
        KernelSigaction before{};
        systemCall(Syscall::rtSigaction, sig, pointerArgument(&action), pointerArgument(&before), SIGNAL_SET_BYTES);
        if (before.handler == HANDLER_IGNORE) {
            systemCall(Syscall::rtSigaction, sig, pointerArgument(&before), 0, SIGNAL_SET_BYTES);
        }
    }
}

// Removing the filter is one store: the handlers stay, and a fault that
// finds no filter gets the default action (onFault), as it would with the
// handlers removed, without the four system calls at every program's end.
void osSetFaultFilter(FaultFilter filter) {
    if (filter != nullptr && installedFilter == nullptr) installHandlers();
    installedFilter = filter;
}

}  // namespace align
