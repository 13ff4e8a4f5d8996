// Linux and ELF knowledge of both POSIX backends: the signal context's
// register layout per processor (the kernel's, which <ucontext.h> spells),
// the main stack's growth down to its size limit, and the load slide read
// from the image's own ELF header. Calls nothing, so the bare backend uses
// it as the C library's does.
#include <ucontext.h>

#include "elf_image.h"
#include "os.h"
#include "posix_platform.h"

namespace align {

FaultRegisters faultRegisters(const void* signalContext) {
    const mcontext_t& m = static_cast<const ucontext_t*>(signalContext)->uc_mcontext;
#if defined(__x86_64__)
    return {static_cast<uintptr_t>(m.gregs[REG_RIP]), static_cast<uintptr_t>(m.gregs[REG_RBP]),
            static_cast<uintptr_t>(m.gregs[REG_RSP])};
#elif defined(__i386__)
    return {static_cast<uintptr_t>(m.gregs[REG_EIP]), static_cast<uintptr_t>(m.gregs[REG_EBP]),
            static_cast<uintptr_t>(m.gregs[REG_ESP])};
#elif defined(__aarch64__)
    return {static_cast<uintptr_t>(m.pc), static_cast<uintptr_t>(m.regs[29]), static_cast<uintptr_t>(m.sp)};
#else
#error "fault context: unsupported processor"
#endif
}

uintptr_t mainStackFloor(uintptr_t nearTop, uint64_t limitBytes) {
    // Linux grows the main thread's stack on demand down to its limit. A
    // larger or missing limit is taken as UNLIMITED_STACK: the walk only
    // needs a floor below every frame the program can have.
    constexpr uint64_t UNLIMITED_STACK = uint64_t{1} << 30;
    const auto size = static_cast<uintptr_t>(limitBytes > UNLIMITED_STACK ? UNLIMITED_STACK : limitBytes);
    return nearTop > size ? nearTop - size : 0;
}

uintptr_t osLinkAddress(uintptr_t runtimeAddress) { return runtimeAddress - elf::loadSlide(); }

}  // namespace align
