/* setjmp and longjmp for WebAssembly, where the C library (wasi-libc) has
 * none: clang lowers them onto WebAssembly's exceptions (-mexception-handling
 * -mllvm -wasm-enable-sjlj, the wasm preset), with the helpers the lowering
 * calls in setjmp_lowering.cpp. A jmp_buf holds the number saveSetjmp gives
 * its setjmp's call; nothing else. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int jmp_buf[2];

int setjmp(jmp_buf env) __attribute__((returns_twice));
__attribute__((noreturn)) void longjmp(jmp_buf env, int value);

#ifdef __cplusplus
}
#endif
