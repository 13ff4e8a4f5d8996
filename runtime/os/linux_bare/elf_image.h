// The program's own ELF image as it lies in memory: the records of the ELF
// format that the start-up relocation and the report addresses read, and
// the load slide (where the image lies less where it was linked). Reads
// only the image's own headers, through the linker's __ehdr_start, so it
// works before the image is relocated.
#pragma once
#include <cstdint>

namespace align::elf {

struct FileHeader {
    uint8_t ident[16];
    uint16_t type;
    uint16_t machine;
    uint32_t version;
    uint64_t entry;
    uint64_t programHeaderOffset;
    uint64_t sectionHeaderOffset;
    uint32_t flags;
    uint16_t headerSize;
    uint16_t programHeaderSize;
    uint16_t programHeaderCount;
    uint16_t sectionHeaderSize;
    uint16_t sectionHeaderCount;
    uint16_t sectionNameIndex;
};

struct ProgramHeader {
    uint32_t type;
    uint32_t flags;
    uint64_t offset;
    uint64_t address;
    uint64_t physicalAddress;
    uint64_t fileSize;
    uint64_t memorySize;
    uint64_t alignment;
};

struct DynamicEntry {
    int64_t tag;
    uint64_t value;
};

struct Relocation {
    uint64_t offset;
    uint64_t info;  // the low 32 bits: the relocation type
    int64_t addend;
};

constexpr uint32_t SEGMENT_LOAD = 1;
constexpr int64_t DYNAMIC_END = 0;
constexpr int64_t DYNAMIC_RELA = 7;
constexpr int64_t DYNAMIC_RELA_SIZE = 8;
constexpr int64_t DYNAMIC_RELA_ENTRY = 9;
#if defined(__x86_64__)
constexpr uint32_t RELOCATION_RELATIVE = 8;  // R_X86_64_RELATIVE
#elif defined(__aarch64__)
constexpr uint32_t RELOCATION_RELATIVE = 1027;  // R_AARCH64_RELATIVE
#endif

}  // namespace align::elf

// The linker's names: the image's ELF header and its dynamic section.
// Hidden, so that code reaches them relative to itself, with no relocation.
extern "C" __attribute__((visibility("hidden"))) const align::elf::FileHeader __ehdr_start;  // NOLINT(bugprone-reserved-identifier)
extern "C" __attribute__((visibility("hidden"))) const align::elf::DynamicEntry _DYNAMIC[];  // NOLINT(bugprone-reserved-identifier)

namespace align::elf {

// The load segment that starts at file offset 0 holds the ELF header, so
// the header's address less that segment's link address is the slide.
inline uintptr_t loadSlide() {
    const FileHeader* header = &__ehdr_start;
    const auto* segments = reinterpret_cast<const ProgramHeader*>(
        reinterpret_cast<const uint8_t*>(header) + header->programHeaderOffset);
    for (uint16_t i = 0; i < header->programHeaderCount; ++i) {
        if (segments[i].type == SEGMENT_LOAD && segments[i].offset == 0) {
            return reinterpret_cast<uintptr_t>(header) - segments[i].address;
        }
    }
    return 0;
}

}  // namespace align::elf
