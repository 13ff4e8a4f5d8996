# WebAssembly (wasm32, on the WASI C library) with Debian's clang, wasm-ld,
# wasi-libc, libc++ and compiler-rt for wasm32: align-explain's live page
# (explain/live/). The C library has no setjmp.h: the OS layer's stands in
# front of its headers (runtime/os/wasm/include/); the flags that lower
# setjmp and longjmp onto WebAssembly's exceptions and the instruction set
# are the wasm preset's (CMakePresets.json).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(ALIGN_WASM ON)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler checks link no program (a module without its exports).
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(ALIGN_WASM_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/../runtime/os/wasm/include)
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${ALIGN_WASM_INCLUDE})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ALIGN_WASM_INCLUDE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
