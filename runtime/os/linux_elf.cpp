// Linux and ELF knowledge of the POSIX backend: the signal context's
// register layout per processor, the main stack's growth down to its size
// limit, and the load slide read from the image's own ELF header.
#include <elf.h>
#include <link.h>
#include <ucontext.h>

#include "linux_stack.h"
#include "os.h"
#include "posix_platform.h"

// The linker's name for the image's own ELF header.
extern "C" const ElfW(Ehdr) __ehdr_start;  // NOLINT(bugprone-reserved-identifier)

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
    return linuxMainStackFloor(nearTop, limitBytes);
}

uintptr_t osLinkAddress(uintptr_t runtimeAddress) {
    // The load segment that starts at file offset 0 holds the ELF header, so
    // the header's runtime address less that segment's link address is the slide.
    const ElfW(Ehdr)* header = &__ehdr_start;
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(
        reinterpret_cast<const uint8_t*>(header) + header->e_phoff);
    uintptr_t slide = 0;
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && segments[i].p_offset == 0) {
            slide = reinterpret_cast<uintptr_t>(header) - segments[i].p_vaddr;
            break;
        }
    }
    return runtimeAddress - slide;
}

}  // namespace align
