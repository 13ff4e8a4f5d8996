// POSIX backend, on the C library: descriptors 0 and 1, read(2) and
// write(2) with their POSIX quirks smoothed into the blocking, all-or-error
// behaviour the streams expect, signal handlers as the fault filter, and
// _exit. What POSIX leaves to the system comes from posix_platform.h.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os.h"
#include "posix_platform.h"
#include "posix_rules.h"

namespace align {

namespace {

uint32_t lastError;

// The C library's numbers for the rules of posix_rules.h.
struct LibcNumbers {
    static constexpr long BAD_DESCRIPTOR = EBADF;
    static constexpr long ACCESS = EACCES;
    static constexpr long NOT_PERMITTED = EPERM;
    static constexpr long IS_DIRECTORY = EISDIR;
    static constexpr long NO_MEMORY = ENOMEM;
    static constexpr long INVALID = EINVAL;
    static constexpr long BAD_ADDRESS = EFAULT;
    static constexpr long BROKEN_PIPE = EPIPE;
    static constexpr long CONNECTION_RESET = ECONNRESET;
    static constexpr int SEGMENTATION = SIGSEGV;
    static constexpr int BUS = SIGBUS;
    static constexpr int ILLEGAL = SIGILL;
    static constexpr int ARITHMETIC = SIGFPE;
    static constexpr long ILL_PRIVILEGED_OPCODE = ILL_PRVOPC;
    static constexpr long ILL_PRIVILEGED_REGISTER = ILL_PRVREG;
    static constexpr long FPE_INT_DIVIDE = FPE_INTDIV;
    static constexpr long FPE_INT_OVERFLOW = FPE_INTOVF;
    static constexpr long FPE_FLOAT_DIVIDE = FPE_FLTDIV;
    static constexpr long FPE_FLOAT_OVERFLOW = FPE_FLTOVF;
    static constexpr long FPE_FLOAT_UNDERFLOW = FPE_FLTUND;
    static constexpr long FPE_FLOAT_INEXACT = FPE_FLTRES;
    static constexpr long FPE_FLOAT_INVALID = FPE_FLTINV;
    static constexpr long FPE_SUBSCRIPT = FPE_FLTSUB;
};

uint32_t systemCode(int error) { return systemCodeOf<LibcNumbers>(error); }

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

FaultFilter installedFilter;
uintptr_t stackFloor;  // the stack's top at start-up less its size limit
alignas(16) uint8_t alternateStack[64 * 1024];

void onFault(int sig, siginfo_t* info, void* context) {
    const FaultRegisters registers = faultRegisters(context);
    FaultFilter filter = installedFilter;
    if (sentByProcess(info->si_code)) {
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
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    const FaultCause cause = faultCauseOf<LibcNumbers>(sig, info->si_code, address, registers.stack);
    filter(Fault{cause, registers.pc, registers.frame});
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

void osMapForWriting(uint8_t* begin, uintptr_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uint8_t* const first = begin - (reinterpret_cast<uintptr_t>(begin) & (page - 1));
    const uintptr_t length = (static_cast<uintptr_t>(begin - first) + bytes + page - 1) & ~(page - 1);
    // Refused by a system that lacks it: then the pages fault in as written.
    (void)madvise(first, length, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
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
