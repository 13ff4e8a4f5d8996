// Linux backend without the C library: the OS services of os.h on raw
// system calls. Descriptors 0 and 1; read(2) and write(2) smoothed into the
// blocking, all-or-error behaviour the streams expect (a non-blocking
// descriptor is waited for, partial writes are continued); a regular-file
// standard input read in blocks (stdin_blocks.h); exit_group. The fault
// filter is in fault_signals.cpp, the start-up in start_<processor>.S.
#include "linux_abi.h"
#include "linux_syscalls.h"
#include "os.h"
#include "posix_rules.h"
#include "stdin_blocks.h"

namespace align {

namespace {

using namespace linux_kernel;

uint32_t lastError;

uint32_t systemCode(long error) { return systemCodeOf<KernelNumbers>(error); }

// A descriptor left non-blocking by whoever started us still gets blocking
// behaviour: wait until it is ready, then try again. `result` is a failed
// call's -errno.
bool retryable(int fd, long result, int16_t events) {
    if (result == -E_INTR) return true;
    if (result != -E_AGAIN) return false;
    PollEntry entry{fd, events, 0};
    for (;;) {
        const long n = systemCall(Syscall::ppoll, pointerArgument(&entry), 1, 0, 0, SIGNAL_SET_BYTES);
        if (n >= 0) return true;
        if (n != -E_INTR) return false;
    }
}

// The file type bits of a descriptor's mode; 0 when fstat fails.
uint32_t fileType(int fd) {
    alignas(8) uint8_t record[STAT_RECORD_BYTES]{};
    if (systemCall(Syscall::fstat, fd, pointerArgument(record)) != 0) return 0;
    uint32_t mode = 0;
    for (uint32_t i = 0; i < sizeof mode; ++i) {
        mode |= static_cast<uint32_t>(record[STAT_MODE_OFFSET + i]) << (8 * i);
    }
    return mode & MODE_TYPE_MASK;
}

void ignoreSignal(int sig) {
    KernelSigaction action{HANDLER_IGNORE, 0, 0, 0};
    systemCall(Syscall::rtSigaction, sig, pointerArgument(&action), 0, SIGNAL_SET_BYTES);
}

}  // namespace

OsHandle osStandardHandle(StdHandle which) {
    if (which == StdHandle::input) {
        if (fileType(STDIN_FD) == MODE_REGULAR) readStdinInBlocks();
        return STDIN_FD;
    }
    // A reader that went away, or a file at its size limit, must make the
    // write fail, not end the process.
    ignoreSignal(SIG_PIPE);
    ignoreSignal(SIG_XFSZ);
    return STDOUT_FD;
}

bool osRead(OsHandle handle, uint8_t* buffer, int32_t size, int32_t* count) {
    const int fd = static_cast<int>(handle);
    const bool fromBlocks = fd == STDIN_FD && stdinReadsInBlocks();
    for (;;) {
        const long n = fromBlocks ? readStdinFromBlocks(buffer, size)
                                  : systemCall(Syscall::read, fd, pointerArgument(buffer), size);
        if (n >= 0) {
            *count = static_cast<int32_t>(n);
            return true;
        }
        if (!retryable(fd, n, POLL_IN)) {
            lastError = systemCode(-n);
            *count = 0;
            return false;
        }
    }
}

uint32_t osLastError() { return lastError; }

int32_t osReadAhead(OsHandle handle, const uint8_t** bytes) {
    *bytes = nullptr;
    if (static_cast<int>(handle) != STDIN_FD || !stdinReadsInBlocks()) return 0;
    return stdinReadAhead(bytes);
}

uint8_t* osTakeReadAheadMemory(uintptr_t* bytes) {
    returnStdinReadAhead();
    return takeStdinBlock(bytes);
}

bool osWrite(OsHandle handle, const uint8_t* data, int32_t size, int32_t* written) {
    // Standard output may share standard input's file offset (`<>`).
    returnStdinReadAhead();
    const int fd = static_cast<int>(handle);
    int32_t done = 0;
    while (done < size) {
        const long n = systemCall(Syscall::write, fd, pointerArgument(data + done), size - done);
        if (n > 0) {
            done += static_cast<int32_t>(n);
        } else if (n == 0 || !retryable(fd, n, POLL_OUT)) {
            lastError = n == 0 ? OS_GENERAL_FAILURE : systemCode(-n);
            *written = done;
            return false;
        }
    }
    *written = done;
    return true;
}

bool osIsCharDevice(OsHandle handle) { return fileType(static_cast<int>(handle)) == MODE_CHAR_DEVICE; }

void osMapForWriting(uint8_t* begin, uintptr_t bytes) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~(PAGE_BYTES - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
    // Before Linux 5.14 the advice is refused (EINVAL), and nothing is lost.
    systemCall(Syscall::madvise, static_cast<long>(first), static_cast<long>(end - first), MADV_POPULATE_WRITE);
}

void osExit(uint32_t status) {
    returnStdinReadAhead();
    for (;;) systemCall(Syscall::exitGroup, static_cast<long>(status));
}

}  // namespace align
