// Frames and return addresses, as the failure report shows them. Project
// code keeps frame pointers, so the word at a frame is the caller's frame
// and the next word the return address.
#pragma once
#include <cstdint>

// Keeps a routine out of line and uncloned, so that its frame and return
// address appear in a failure report as the source shows them.
#if defined(__clang__)
#define ALIGN_OWN_FRAME __attribute__((noinline))
#else
#define ALIGN_OWN_FRAME __attribute__((noipa))
#endif

// The frame of the routine that called the one this is inlined into, and
// the address it returns to. WebAssembly keeps its call stack out of
// memory: there the OS layer gives both from the host's call stack, its
// frames laid out in memory as the report walks them (os.h).
#if defined(__wasm__)
#define ALIGN_CALLER_FRAME() (::align::osCallerFrame())
#define ALIGN_RETURN_ADDRESS() (::align::osReturnAddress())
#else
#define ALIGN_CALLER_FRAME() (*static_cast<const uintptr_t*>(__builtin_frame_address(0)))
#define ALIGN_RETURN_ADDRESS() (reinterpret_cast<uintptr_t>(__builtin_return_address(0)))
#endif
