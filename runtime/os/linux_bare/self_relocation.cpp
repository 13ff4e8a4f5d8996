// The start-up's first step: the image relocates itself. A static
// position-independent executable has no loader to fill in its absolute
// addresses (pointers in data, the GOT), so before any such word is used
// every R_*_RELATIVE entry of its RELA table gets the load slide added.
// Built without link-time optimisation and without calls to the memory
// builtins, so that nothing here needs a relocation itself. Then the
// image's static initialisers run, as a loader's start-up would run them.
#include "bare_start.h"
#include "elf_image.h"
#include "no_library_calls.h"

extern "C" {
// The linker's bounds of the initialiser array.
__attribute__((visibility("hidden"))) extern void (*const __init_array_start[])();  // NOLINT(bugprone-reserved-identifier)
__attribute__((visibility("hidden"))) extern void (*const __init_array_end[])();  // NOLINT(bugprone-reserved-identifier)
}

namespace align {

namespace {

#if defined(__x86_64__)
constexpr uint32_t RELOCATION_RELATIVE = R_X86_64_RELATIVE;
#elif defined(__aarch64__)
constexpr uint32_t RELOCATION_RELATIVE = R_AARCH64_RELATIVE;
#endif

// The slide is worked out only when there is something to relocate: it
// reads the ELF header, a page that a program without relocations need
// not touch.
ALIGN_NO_LIBRARY_CALLS void relocateImage() {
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
}

}  // namespace

uintptr_t initialStackTop;

}  // namespace align

extern "C" ALIGN_NO_LIBRARY_CALLS void alignStartUp(uintptr_t* initialStack) {
    align::relocateImage();
    align::initialStackTop = reinterpret_cast<uintptr_t>(initialStack);
    for (auto* initialiser = __init_array_start; initialiser != __init_array_end; ++initialiser) (*initialiser)();
}
