// The program's own ELF image as it lies in memory: its header and dynamic
// section, through the linker's names for them, and the load slide (where
// the image lies less where it was linked). The records are <elf.h>'s, for
// the image's own word size. Hidden, so that code reaches them relative to
// itself with no relocation: the bare start-up reads them before the image
// is relocated.
#pragma once
#include <elf.h>

#include <cstdint>

namespace align::elf {

#if UINTPTR_MAX > 0xFFFFFFFFu
using FileHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
using DynamicEntry = Elf64_Dyn;
using Relocation = Elf64_Rela;
#else
using FileHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
using DynamicEntry = Elf32_Dyn;
using Relocation = Elf32_Rela;
#endif

}  // namespace align::elf

extern "C" __attribute__((visibility("hidden"))) const align::elf::FileHeader __ehdr_start;  // NOLINT(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden"))) const align::elf::DynamicEntry _DYNAMIC[];  // NOLINT(bugprone-reserved-identifier)

namespace align::elf {

// The load segment that starts at file offset 0 holds the ELF header, so
// the header's address less that segment's link address is the slide.
inline uintptr_t loadSlide() {
    const FileHeader* header = &__ehdr_start;
    const auto* segments = reinterpret_cast<const ProgramHeader*>(
        reinterpret_cast<const uint8_t*>(header) + header->e_phoff);
    for (uint16_t i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && segments[i].p_offset == 0) {
            return reinterpret_cast<uintptr_t>(header) - static_cast<uintptr_t>(segments[i].p_vaddr);
        }
    }
    return 0;
}

}  // namespace align::elf
