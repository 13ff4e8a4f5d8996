/* The no-libc floor: a process with no C library at all, its own entry
 * point and the raw read, write and exit system calls (x86-64 Linux). It
 * reads stdin in blocks of FLOOR_BLOCK bytes to its end and writes one
 * line. Built with -nostdlib -static. */
#ifndef FLOOR_BLOCK
#define FLOOR_BLOCK 65536
#endif

enum { SYS_READ = 0, SYS_WRITE = 1, SYS_EXIT_GROUP = 231 };

static long raw_syscall(long number, long a, long b, long c) {
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}

static char buffer[FLOOR_BLOCK];

void _start(void) {
    while (raw_syscall(SYS_READ, 0, (long)buffer, sizeof buffer) > 0) {
    }
    long status = raw_syscall(SYS_WRITE, 1, (long)"0\r\n", 3) == 3 ? 0 : 1;
    raw_syscall(SYS_EXIT_GROUP, status, 0, 0);
    for (;;) {
    }
}
