// Memory for the program's own work, beyond its static data.
// - Memory about to be written, a run of pages the program has not touched
//   yet: each would fault in at its first write; where the system offers it
//   (Linux 5.14 on), one call maps them all at once, for less. Worth it only
//   for many pages: the caller decides.
// - The memory standard input was read ahead into, once the statement is
//   read: its pages hold the statement's bytes already, so work laid out
//   there touches no page the reading has not. From then on standard input
//   is read from the system directly, and the shared file offset is where
//   the reads so far leave it. nullptr (and 0 bytes) where the platform
//   reads nothing ahead into memory of its own (what it holds is anything).
#pragma once
#include <cstdint>

namespace align {

void prepareForWriting(void* begin, uintptr_t bytes);
uint8_t* takeReadAheadMemory(uintptr_t* bytes);

}  // namespace align
