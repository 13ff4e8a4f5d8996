// The start-up's first step: the image relocates itself. A static
// position-independent executable has no loader to fill in its absolute
// addresses (pointers in data, the GOT), so before any such word is used
// every R_*_RELATIVE entry of its RELA table gets the load slide added,
// and the data the loader would make read-only after relocating (the
// image's RELRO range) is made so. Built without link-time optimisation
// and without calls to the memory builtins, so that nothing here needs a
// relocation itself. Then the image's static initialisers run, as a
// loader's start-up would run them.
//
// An image without relocations (the usual one: the link of GCC's
// link-time-optimised code makes none) touches no page here: the link
// tells the table's size (alignRelocationsEnd), so the dynamic section,
// the ELF header and the program headers are read only where there is
// something to relocate.
#include "bare_start.h"
#include "elf_image.h"
#include "linux_abi.h"
#include "linux_syscalls.h"
#include "no_library_calls.h"

extern "C" {
// The linker's bounds of the initialiser array.
__attribute__((visibility("hidden"))) extern void (*const __init_array_start[])();  // NOLINT(bugprone-reserved-identifier)
__attribute__((visibility("hidden"))) extern void (*const __init_array_end[])();  // NOLINT(bugprone-reserved-identifier)
// The entry point, and a symbol the link defines as many bytes past it as
// the image's RELA table holds (runtime/os/CMakeLists.txt): their distance
// is the table's size, with no load of anything.
__attribute__((visibility("hidden"))) extern const char _start[];  // NOLINT(bugprone-reserved-identifier)
__attribute__((visibility("hidden"))) extern const char alignRelocationsEnd[];
}

namespace align {

namespace {

using namespace linux_kernel;

#if defined(__x86_64__)
constexpr uint32_t RELOCATION_RELATIVE = R_X86_64_RELATIVE;
#elif defined(__aarch64__)
constexpr uint32_t RELOCATION_RELATIVE = R_AARCH64_RELATIVE;
#endif

ALIGN_NO_LIBRARY_CALLS uintptr_t relocationBytes() {
    return reinterpret_cast<uintptr_t>(alignRelocationsEnd) - reinterpret_cast<uintptr_t>(_start);
}

// The RELRO range made read-only, its pages as a loader rounds them: from
// the page it starts in to the last page it ends past, so that a page it
// shares with the writable data after it stays writable.
ALIGN_NO_LIBRARY_CALLS void protectRelocatedData(uintptr_t slide) {
    const elf::FileHeader* header = &__ehdr_start;
    const auto* segments =
        reinterpret_cast<const elf::ProgramHeader*>(reinterpret_cast<const uint8_t*>(header) + header->e_phoff);
    for (uint16_t i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type != PT_GNU_RELRO) continue;
        const uintptr_t start = (slide + segments[i].p_vaddr) & ~(PAGE_BYTES - 1);
        const uintptr_t end = (slide + segments[i].p_vaddr + segments[i].p_memsz) & ~(PAGE_BYTES - 1);
        if (end > start) systemCall(Syscall::mprotect, static_cast<long>(start), static_cast<long>(end - start), PROTECTION_READ);
    }
}

ALIGN_NO_LIBRARY_CALLS void relocateImage() {
    if (relocationBytes() == 0) return;
    uintptr_t tableAddress = 0;
    uint64_t tableBytes = 0;
    uint64_t entryBytes = sizeof(elf::Relocation);
    for (const elf::DynamicEntry* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_RELA) tableAddress = entry->d_un.d_ptr;
        if (entry->d_tag == DT_RELASZ) tableBytes = entry->d_un.d_val;
        if (entry->d_tag == DT_RELAENT) entryBytes = entry->d_un.d_val;
    }
    if (tableAddress == 0 || tableBytes == 0) return;
    const uintptr_t slide = elf::loadSlide();
    const uintptr_t table = slide + tableAddress;
    for (uint64_t at = 0; at + entryBytes <= tableBytes; at += entryBytes) {
        const auto* relocation = reinterpret_cast<const elf::Relocation*>(table + at);  // NOLINT(performance-no-int-to-ptr)
        if (ELF64_R_TYPE(relocation->r_info) != RELOCATION_RELATIVE) continue;
        *reinterpret_cast<uintptr_t*>(slide + relocation->r_offset) =  // NOLINT(performance-no-int-to-ptr)
            slide + static_cast<uintptr_t>(relocation->r_addend);
    }
    protectRelocatedData(slide);
}

}  // namespace

uintptr_t initialStackTop;

}  // namespace align

extern "C" ALIGN_NO_LIBRARY_CALLS void alignStartUp(uintptr_t* initialStack) {
    // A write first: the page of the small statics is then a fresh zeroed
    // one at once, not the shared zero page that a read would map first
    // and the first write would replace (two faults for one page). Before
    // relocating, so the object is hidden (bare_start.h).
    align::initialStackTop = reinterpret_cast<uintptr_t>(initialStack);
    align::relocateImage();
    for (auto* initialiser = __init_array_start; initialiser != __init_array_end; ++initialiser) (*initialiser)();
}
