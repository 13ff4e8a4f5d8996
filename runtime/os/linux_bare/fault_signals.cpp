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
#include "posix_platform.h"
#include "posix_rules.h"
#include "stdin_blocks.h"

namespace align {

namespace {

using namespace linux_kernel;

constexpr int FAULT_SIGNALS[] = {SIG_SEGV, SIG_BUS, SIG_ILL, SIG_FPE};
constexpr uint64_t HANDLER_FLAGS = SA_SIGINFO_FLAG | SA_ONSTACK_FLAG | SA_RESTORER_FLAG | SA_NODEFER_FLAG;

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

void onFault(int sig, KernelSigInfo* info, void* context) {
    const FaultFilter filter = installedFilter;
    if (sentByProcess(info->code)) {
        // Sent, not raised: end the way the signal ends any program.
        putBackStdinOffset();
        setHandler(sig, HANDLER_DEFAULT);
        unblockSignals(signalBit(sig));
        systemCall(Syscall::tgkill, systemCall(Syscall::getpid), systemCall(Syscall::gettid), sig);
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

void osSetFaultFilter(FaultFilter filter) {
    if (filter != nullptr && installedFilter == nullptr) installHandlers();
    if (filter == nullptr && installedFilter != nullptr) {
        for (int sig : FAULT_SIGNALS) setHandler(sig, HANDLER_DEFAULT);
    }
    installedFilter = filter;
}

}  // namespace align
