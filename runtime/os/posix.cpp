// POSIX backend, on the C library: descriptors 0 and 1, read(2) and
// write(2) with their POSIX quirks smoothed into the blocking, all-or-error
// behaviour the streams expect, signal handlers as the fault filter, and
// _exit. What POSIX leaves to the system comes from posix_platform.h.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os.h"
#include "posix_platform.h"

namespace align {

namespace {

uint32_t lastError;

uint32_t systemCode(int error) {
    switch (error) {
        case EBADF: return OS_INVALID_HANDLE;
        case EACCES:
        case EPERM:
        case EISDIR: return OS_ACCESS_DENIED;
        case ENOMEM: return OS_NOT_ENOUGH_MEMORY;
        case EINVAL: return OS_INVALID_PARAMETER;
        case EFAULT: return OS_BAD_ADDRESS;
        case EPIPE: return OS_BROKEN_PIPE;
        // Unlike a writer that has finished, a reset connection lost data.
        case ECONNRESET: return OS_CONNECTION_RESET;
        default: return OS_GENERAL_FAILURE;
    }
}

// A descriptor left non-blocking by whoever started us still gets blocking
// behaviour: wait until it is ready, then try again.
bool retryable(int fd, short events) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr uintptr_t NEAR_STACK_POINTER = uintptr_t{64} * 1024;

FaultFilter installedFilter;
uintptr_t stackFloor;  // the stack's top at start-up less its size limit
alignas(16) uint8_t alternateStack[64 * 1024];

FaultCause classify(int sig, const siginfo_t* info, uintptr_t sp) {
    switch (sig) {
        case SIGSEGV: {
            // A fault right at the stack pointer is the stack running into
            // its guard area.
            uintptr_t a = reinterpret_cast<uintptr_t>(info->si_addr);
            if (a + NEAR_STACK_POINTER >= sp && a <= sp + NEAR_STACK_POINTER) {
                return FaultCause::stackOverflow;
            }
            return FaultCause::accessViolation;
        }
        case SIGBUS: return FaultCause::accessViolation;
        case SIGILL:
            if (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG) {
                return FaultCause::privilegedInstruction;
            }
            return FaultCause::illegalInstruction;
        case SIGFPE:
            switch (info->si_code) {
                case FPE_INTDIV: return FaultCause::intDivideByZero;
                case FPE_INTOVF: return FaultCause::intOverflow;
                case FPE_FLTDIV: return FaultCause::floatDivideByZero;
                case FPE_FLTOVF: return FaultCause::floatOverflow;
                case FPE_FLTUND: return FaultCause::floatUnderflow;
                case FPE_FLTRES: return FaultCause::floatInexact;
                case FPE_FLTINV: return FaultCause::floatInvalid;
                case FPE_FLTSUB: return FaultCause::boundsExceeded;
                default: return FaultCause::otherError;
            }
        default: return FaultCause::otherError;
    }
}

// A signal that another process sent (kill, sigqueue, tgkill) carries a
// user si_code, zero or below; the kernel's own codes are above zero.
bool sentByProcess(const siginfo_t* info) { return info->si_code <= 0; }

void onFault(int sig, siginfo_t* info, void* context) {
    const FaultRegisters registers = faultRegisters(context);
    FaultFilter filter = installedFilter;
    if (sentByProcess(info)) {
        // No instruction of ours faulted: end the way any program ends on
        // this signal, with no report. SA_NODEFER leaves it unblocked here.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    if (filter == nullptr) {
        signal(sig, SIG_DFL);
        return;  // the fault recurs and ends the process the default way
    }
    filter(Fault{classify(sig, info, registers.stack), registers.pc, registers.frame});
}

void installHandlers() {
    stack_t altStack{};
    altStack.ss_sp = alternateStack;
    altStack.ss_size = sizeof alternateStack;
    sigaltstack(&altStack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onFault;
    // NODEFER: a fault inside the report (a broken frame) must reach the filter too.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigset_t faults;
    sigemptyset(&faults);
    for (int sig : FAULT_SIGNALS) {
        sigaction(sig, &action, nullptr);
        sigaddset(&faults, sig);
    }
    // A mask inherited from whoever started us would keep a real fault from
    // the filter: the kernel would end the process without a report.
    sigprocmask(SIG_UNBLOCK, &faults, nullptr);
    rlimit limit{};
    uint64_t size = uint64_t{8} << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0) {
        size = limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limit.rlim_cur);
    }
    // Installed from the start-up, close to the stack's top.
    stackFloor = mainStackFloor(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), size);
}

}  // namespace

OsHandle osStandardHandle(StdHandle which) {
    if (which == StdHandle::input) return STDIN_FILENO;
    // A reader that went away, or a file at its size limit, must make the
    // write fail, not end the process.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    return STDOUT_FILENO;
}

bool osRead(OsHandle handle, uint8_t* buffer, int32_t size, int32_t* count) {
    int fd = static_cast<int>(handle);
    for (;;) {
        ssize_t n = read(fd, buffer, static_cast<size_t>(size));
        if (n >= 0) {
            *count = static_cast<int32_t>(n);
            return true;
        }
        if (!retryable(fd, POLLIN)) break;
    }
    lastError = systemCode(errno);
    *count = 0;
    return false;
}

uint32_t osLastError() { return lastError; }

bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written) {
    int fd = static_cast<int>(handle);
    int32_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += static_cast<int32_t>(n);
        } else if (n == 0 || !retryable(fd, POLLOUT)) {
            lastError = n == 0 ? OS_GENERAL_FAILURE : systemCode(errno);
            *written = done;
            return false;
        }
    }
    *written = done;
    return true;
}

bool osIsCharDevice(OsHandle handle) {
    struct stat st{};
    return fstat(static_cast<int>(handle), &st) == 0 && S_ISCHR(st.st_mode);
}

void osSetFaultFilter(FaultFilter filter) {
    if (filter != nullptr && installedFilter == nullptr) installHandlers();
    if (filter == nullptr && installedFilter != nullptr) {
        for (int sig : FAULT_SIGNALS) signal(sig, SIG_DFL);
    }
    installedFilter = filter;
}

void osExit(uint32_t status) { _exit(static_cast<int>(status)); }

uintptr_t osStackFloor() { return stackFloor; }

}  // namespace align
