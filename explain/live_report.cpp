// The live page with a statement preloaded (align-explain --live): the
// page as the build made it (live_page.h), the statement's name and bytes
// in base64 between its two parts.
#include <string>

#include "live_page.h"
#include "report.h"

namespace align::explain {

void writeLive(std::FILE* out, const std::string& name, const uint8_t* statement, size_t size) {
    std::fputs(LIVE_START, out);
    putBase64(out, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    std::fputc(' ', out);
    putBase64(out, statement, size);
    std::fputs(LIVE_END, out);
}

}  // namespace align::explain
