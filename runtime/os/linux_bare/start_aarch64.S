/* The process entry point on AArch64 Linux, without the C library, and the
 * signal return trampoline (see bare_start.h). */
        .text
        .globl  _start
        .type   _start, %function
_start:
        mov     x29, #0                 /* the outermost frame */
        mov     x30, #0
        mov     x19, sp                 /* argc, argv, envp: kept across the call */
        mov     x0, sp
        bl      alignStartUp
        ldr     x0, [x19]               /* argc */
        add     x1, x19, #8             /* argv */
        add     x2, x1, x0, lsl #3
        add     x2, x2, #8              /* envp, after argv's null */
        bl      main
        mov     x8, #94                 /* exit_group */
        svc     #0
        brk     #0
        .size   _start, . - _start

        .globl  alignSignalReturn
        .hidden alignSignalReturn
        .type   alignSignalReturn, %function
alignSignalReturn:
        mov     x8, #139                /* rt_sigreturn */
        svc     #0
        brk     #0
        .size   alignSignalReturn, . - alignSignalReturn

        .section .note.GNU-stack, "", %progbits
