/* The process entry point on x86-64 Linux, without the C library, and the
 * signal return trampoline (see bare_start.h). */
        .text
        .globl  _start
        .type   _start, @function
_start:
        xorl    %ebp, %ebp              /* the outermost frame */
        movq    %rsp, %r12              /* argc, argv, envp: kept across the call */
        andq    $-16, %rsp              /* the calling convention's alignment */
        movq    %r12, %rdi
        call    alignStartUp
        movl    (%r12), %edi            /* argc */
        leaq    8(%r12), %rsi           /* argv */
        leaq    8(%rsi,%rdi,8), %rdx    /* envp, after argv's null */
        call    main
        movl    %eax, %edi
        movl    $231, %eax              /* exit_group */
        syscall
        hlt
        .size   _start, . - _start

        .globl  alignSignalReturn
        .hidden alignSignalReturn
        .type   alignSignalReturn, @function
alignSignalReturn:
        movl    $15, %eax               /* rt_sigreturn */
        syscall
        hlt
        .size   alignSignalReturn, . - alignSignalReturn

        .section .note.GNU-stack, "", @progbits
