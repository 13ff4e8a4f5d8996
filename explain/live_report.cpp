// The live page with a statement preloaded (align-explain --live): the
// page as the build made it (live_page.h), the statement's name and bytes
// in base64 between its two parts.
#include <string>

#include "live_page.h"
#include "report.h"

namespace align::explain {

namespace {

void putPieces(std::FILE* out, const char* const* pieces) {
    for (; *pieces != nullptr; ++pieces) std::fputs(*pieces, out);
}

}  // namespace

void writeLive(std::FILE* out, const std::string& name, const uint8_t* statement, size_t size) {
    putPieces(out, LIVE_START);
    putBase64(out, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    std::fputc(' ', out);
    putBase64(out, statement, size);
    putPieces(out, LIVE_END);
}

}  // namespace align::explain
