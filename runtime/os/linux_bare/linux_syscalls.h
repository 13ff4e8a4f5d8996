// Linux system calls without the C library: the call numbers of each
// processor and one inline entry per argument count. A call returns the
// kernel's result as it is: a negative value -errno on failure.
#pragma once
#include <cstdint>

namespace align::linux_kernel {

#if defined(__x86_64__)
enum class Syscall : long {
    read = 0,
    write = 1,
    fstat = 5,
    lseek = 8,
    mprotect = 10,  // the start-up's RELRO, and the tests' fault probe
    rtSigaction = 13,
    rtSigprocmask = 14,
    pread64 = 17,
    madvise = 28,
    getpid = 39,
    sigaltstack = 131,
    gettid = 186,
    exitGroup = 231,
    tgkill = 234,
    ppoll = 271,
    prlimit64 = 302,
};
#elif defined(__aarch64__)
enum class Syscall : long {
    lseek = 62,
    read = 63,
    write = 64,
    pread64 = 67,
    ppoll = 73,
    fstat = 80,
    exitGroup = 94,
    tgkill = 131,
    sigaltstack = 132,
    rtSigaction = 134,
    rtSigprocmask = 135,
    getpid = 172,
    gettid = 178,
    mprotect = 226,  // the start-up's RELRO, and the tests' fault probe
    madvise = 233,
    prlimit64 = 261,
};
#else
#error "Linux system calls: unsupported processor"
#endif

#if defined(__x86_64__)
// The kernel takes the arguments in rdi, rsi, rdx, r10, r8, r9 and the
// number in rax, and clobbers rcx and r11.
inline long systemCall(Syscall number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    long result = static_cast<long>(number);
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    __asm__ volatile("syscall"
                     : "+a"(result)
                     : "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                     : "rcx", "r11", "memory");
    return result;
}
#elif defined(__aarch64__)
// The kernel takes the arguments in x0 to x5 and the number in x8.
inline long systemCall(Syscall number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
    const long callNumber = static_cast<long>(number);
    register long x8 __asm__("x8") = callNumber;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    register long x4 __asm__("x4") = e;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
    return x0;
}
#endif

// Pointer arguments, as the kernel takes them: in a register.
template <typename T>
long pointerArgument(T* pointer) {
    return static_cast<long>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace align::linux_kernel
