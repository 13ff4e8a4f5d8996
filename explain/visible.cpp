#include "visible.h"

#include <algorithm>

#include "capture.h"
#include "runtime/stream.h"
#include "solver/problem.h"

namespace align::explain {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";
constexpr uint8_t FIRST_PRINTABLE = 32;
constexpr uint8_t LAST_PRINTABLE = 126;

void appendHex(std::string& out, const char* prefix, uint8_t c) {
    out += prefix;
    out += HEX[c >> 4];
    out += HEX[c & 15];
}

}  // namespace

std::string visibleBytes(const uint8_t* bytes, int64_t count) {
    std::string out;
    for (int64_t k = 0; k < count; ++k) {
        const uint8_t c = bytes[k];
        switch (c) {
            case CR: out += "\\r"; break;
            case LF: out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            case END_MARK: out += "\\z"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE) {
                    out += static_cast<char>(c);
                } else {
                    appendHex(out, "\\x", c);
                }
        }
    }
    return out;
}

std::string symbolText(uint8_t c) {
    return isSymbol(c) ? std::string(1, static_cast<char>(c)) : visibleBytes(&c, 1);
}

std::string symbolsText(const uint8_t* symbols, int32_t count) {
    return std::string(reinterpret_cast<const char*>(symbols), static_cast<size_t>(count));
}

std::string visibleInput(int64_t start, int64_t end) {
    const std::string bytes = capturedText(start, end);
    return visibleBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
}

int64_t bytesNotShown(int64_t start, int64_t end, int64_t limit) { return std::max<int64_t>(end - start - limit, 0); }

std::string visibleInputCut(int64_t start, int64_t end, int64_t limit) {
    const int64_t more = bytesNotShown(start, end, limit);
    if (more == 0) return visibleInput(start, end);
    return visibleInput(start, start + limit) + "... (" + std::to_string(more) + (more == 1 ? " byte" : " bytes") +
           " more)";
}

}  // namespace align::explain
