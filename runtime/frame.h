// Frame pointers and return addresses, read the way the call-chain walk and
// the failure checks need them. Project code keeps frame pointers, so the
// word at a frame is the caller's frame and the next word the return address.
#pragma once
#include <cstdint>

namespace align {

// The frame of the routine that called the one this is inlined into.
#define ALIGN_CALLER_FRAME() (*static_cast<const uintptr_t*>(__builtin_frame_address(0)))
#define ALIGN_RETURN_ADDRESS() (reinterpret_cast<uintptr_t>(__builtin_return_address(0)))

}  // namespace align
