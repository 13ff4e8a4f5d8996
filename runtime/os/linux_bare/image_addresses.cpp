// Report addresses on the bare backend: the runtime address less the
// image's load slide, which the image's own ELF header gives (elf_image.h).
#include "elf_image.h"
#include "os.h"

namespace align {

uintptr_t osLinkAddress(uintptr_t runtimeAddress) { return runtimeAddress - elf::loadSlide(); }

}  // namespace align
