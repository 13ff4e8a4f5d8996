// The Linux kernel's values and data layouts that the bare backend passes
// to its system calls: error numbers, signal numbers and flags, the signal
// action, stack and information records, and the file-mode bits. They are
// the same on x86-64 and AArch64 except where noted.
#pragma once
#include <cstddef>
#include <cstdint>

namespace align::linux_kernel {

// Error numbers (a failed call returns their negative).
constexpr long E_PERM = 1;
constexpr long E_INTR = 4;
constexpr long E_BADF = 9;
constexpr long E_AGAIN = 11;
constexpr long E_NOMEM = 12;
constexpr long E_ACCES = 13;
constexpr long E_FAULT = 14;
constexpr long E_ISDIR = 21;
constexpr long E_INVAL = 22;
constexpr long E_PIPE = 32;
constexpr long E_CONNRESET = 104;

constexpr size_t PAGE_BYTES = 4096;
// madvise: fault the pages in for writing (Linux 5.14 on).
constexpr long MADV_POPULATE_WRITE = 23;
// mprotect: readable only.
constexpr long PROTECTION_READ = 1;

constexpr int STDIN_FD = 0;
constexpr int STDOUT_FD = 1;

// Signals.
constexpr int SIG_HUP = 1;
constexpr int SIG_INT = 2;
constexpr int SIG_QUIT = 3;
constexpr int SIG_ILL = 4;
constexpr int SIG_BUS = 7;
constexpr int SIG_FPE = 8;
constexpr int SIG_USR1 = 10;
constexpr int SIG_SEGV = 11;
constexpr int SIG_USR2 = 12;
constexpr int SIG_PIPE = 13;
constexpr int SIG_ALRM = 14;
constexpr int SIG_TERM = 15;
constexpr int SIG_XCPU = 24;
constexpr int SIG_XFSZ = 25;
constexpr int SIG_VTALRM = 26;
constexpr int SIG_PROF = 27;

constexpr uintptr_t HANDLER_DEFAULT = 0;
constexpr uintptr_t HANDLER_IGNORE = 1;

constexpr uint64_t SA_SIGINFO_FLAG = 0x4;
constexpr uint64_t SA_ONSTACK_FLAG = 0x08000000;
constexpr uint64_t SA_RESTORER_FLAG = 0x04000000;
constexpr uint64_t SA_NODEFER_FLAG = 0x40000000;
constexpr uint64_t SA_RESETHAND_FLAG = 0x80000000;

constexpr int SIG_UNBLOCK_HOW = 1;
constexpr long SIGNAL_SET_BYTES = 8;  // the kernel's signal set: one bit a signal

constexpr uint64_t signalBit(int sig) { return uint64_t{1} << (sig - 1); }

// The kernel's sigaction record (not the C library's).
struct KernelSigaction {
    uintptr_t handler;
    uint64_t flags;
    uintptr_t restorer;
    uint64_t mask;
};

struct KernelSignalStack {
    void* base;
    int32_t flags;
    uint64_t size;
};

// The head of a signal's information record.
struct KernelSigInfo {
    int32_t signo;
    int32_t errnoValue;
    int32_t code;  // <= 0: sent by a process (kill, sigqueue, tgkill); > 0: raised by the kernel
    int32_t padding;
    uintptr_t faultAddress;  // SIGSEGV, SIGBUS, SIGILL, SIGFPE: the address concerned
};

// Codes of SIGILL and SIGFPE.
constexpr int32_t ILL_PRIVILEGED_OPCODE = 5;
constexpr int32_t ILL_PRIVILEGED_REGISTER = 6;
constexpr int32_t FPE_INT_DIVIDE = 1;
constexpr int32_t FPE_INT_OVERFLOW = 2;
constexpr int32_t FPE_FLOAT_DIVIDE = 3;
constexpr int32_t FPE_FLOAT_OVERFLOW = 4;
constexpr int32_t FPE_FLOAT_UNDERFLOW = 5;
constexpr int32_t FPE_FLOAT_INEXACT = 6;
constexpr int32_t FPE_FLOAT_INVALID = 7;
constexpr int32_t FPE_SUBSCRIPT = 8;

// The kernel's numbers for the rules of posix_rules.h.
struct KernelNumbers {
    static constexpr long BAD_DESCRIPTOR = E_BADF;
    static constexpr long ACCESS = E_ACCES;
    static constexpr long NOT_PERMITTED = E_PERM;
    static constexpr long IS_DIRECTORY = E_ISDIR;
    static constexpr long NO_MEMORY = E_NOMEM;
    static constexpr long INVALID = E_INVAL;
    static constexpr long BAD_ADDRESS = E_FAULT;
    static constexpr long BROKEN_PIPE = E_PIPE;
    static constexpr long CONNECTION_RESET = E_CONNRESET;
    static constexpr int SEGMENTATION = SIG_SEGV;
    static constexpr int BUS = SIG_BUS;
    static constexpr int ILLEGAL = SIG_ILL;
    static constexpr int ARITHMETIC = SIG_FPE;
    static constexpr long ILL_PRIVILEGED_OPCODE = linux_kernel::ILL_PRIVILEGED_OPCODE;
    static constexpr long ILL_PRIVILEGED_REGISTER = linux_kernel::ILL_PRIVILEGED_REGISTER;
    static constexpr long FPE_INT_DIVIDE = linux_kernel::FPE_INT_DIVIDE;
    static constexpr long FPE_INT_OVERFLOW = linux_kernel::FPE_INT_OVERFLOW;
    static constexpr long FPE_FLOAT_DIVIDE = linux_kernel::FPE_FLOAT_DIVIDE;
    static constexpr long FPE_FLOAT_OVERFLOW = linux_kernel::FPE_FLOAT_OVERFLOW;
    static constexpr long FPE_FLOAT_UNDERFLOW = linux_kernel::FPE_FLOAT_UNDERFLOW;
    static constexpr long FPE_FLOAT_INEXACT = linux_kernel::FPE_FLOAT_INEXACT;
    static constexpr long FPE_FLOAT_INVALID = linux_kernel::FPE_FLOAT_INVALID;
    static constexpr long FPE_SUBSCRIPT = linux_kernel::FPE_SUBSCRIPT;
};

// fstat: where the record's mode lies, and room for the record on either
// processor (144 bytes on x86-64, 128 on AArch64).
#if defined(__x86_64__)
constexpr uint32_t STAT_MODE_OFFSET = 24;
#elif defined(__aarch64__)
constexpr uint32_t STAT_MODE_OFFSET = 16;
#endif
constexpr uint32_t STAT_RECORD_BYTES = 144;
constexpr uint32_t MODE_TYPE_MASK = 0170000;
constexpr uint32_t MODE_CHAR_DEVICE = 0020000;
constexpr uint32_t MODE_REGULAR = 0100000;

constexpr int SEEK_FROM_START = 0;
constexpr int SEEK_FROM_CURRENT = 1;

constexpr int RESOURCE_STACK = 3;
constexpr uint64_t RESOURCE_UNLIMITED = ~uint64_t{0};
struct ResourceLimit {
    uint64_t current;
    uint64_t maximum;
};

struct PollEntry {
    int32_t fd;
    int16_t events;
    int16_t returned;
};
constexpr int16_t POLL_IN = 0x1;
constexpr int16_t POLL_OUT = 0x4;

}  // namespace align::linux_kernel
