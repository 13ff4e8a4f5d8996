#include "runtime/memory.h"

#include "os.h"

namespace align {

void prepareForWriting(void* begin, uintptr_t bytes) { osMapForWriting(static_cast<uint8_t*>(begin), bytes); }

uint8_t* takeReadAheadMemory(uintptr_t* bytes) { return osTakeReadAheadMemory(bytes); }

}  // namespace align
