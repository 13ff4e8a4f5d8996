// How far the main thread's stack can grow on Linux: on demand, down to its
// size limit below the top. Both Linux backends take the call-chain walk's
// floor from here.
#pragma once
#include <cstdint>

namespace align {

// A larger or missing limit is taken as this much: the walk only needs a
// floor below every frame the program can have.
constexpr uint64_t LINUX_UNLIMITED_STACK = uint64_t{1} << 30;

// The lowest address the main stack can reach, for a stack whose top is
// close to `nearTop` and whose size limit is `limitBytes` (UINT64_MAX for none).
inline uintptr_t linuxMainStackFloor(uintptr_t nearTop, uint64_t limitBytes) {
    const auto size = static_cast<uintptr_t>(limitBytes > LINUX_UNLIMITED_STACK ? LINUX_UNLIMITED_STACK : limitBytes);
    return nearTop > size ? nearTop - size : 0;
}

}  // namespace align
