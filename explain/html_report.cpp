#include <string>

#include "html_page.h"
#include "report.h"

namespace align::explain {

namespace {

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t k = 0;
    for (; k + 2 < bytes.size(); k += 3) {
        const uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(bytes[k + 1])) << 8 |
                               static_cast<uint8_t>(bytes[k + 2]);
        out += BASE64[group >> 18];
        out += BASE64[group >> 12 & 63];
        out += BASE64[group >> 6 & 63];
        out += BASE64[group & 63];
    }
    const size_t left = bytes.size() - k;
    if (left > 0) {
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])) << 16;
        if (left == 2) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[k + 1])) << 8;
        out += BASE64[group >> 18];
        out += BASE64[group >> 12 & 63];
        out += left == 2 ? BASE64[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// The table's values as 32-bit little-endian words and its moves as bytes,
// row by row.
void tableBytes(const Table& table, std::string& values, std::string& moves) {
    const auto cells = static_cast<size_t>(table.rows) * static_cast<size_t>(table.columns);
    values.resize(cells * 4);
    moves.resize(cells);
    size_t k = 0;
    for (int32_t i = 0; i < table.rows; ++i) {
        for (int32_t j = 0; j < table.columns; ++j, ++k) {
            const auto value = static_cast<uint32_t>(valueAt(table, i, j));
            for (size_t b = 0; b < 4; ++b) values[4 * k + b] = static_cast<char>(value >> (8 * b) & 0xFF);
            moves[k] = static_cast<char>(moveAt(table, i, j));
        }
    }
}

void put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

void putBase64(std::FILE* out, const uint8_t* bytes, size_t size) {
    constexpr size_t GROUPS = size_t{3} * 4096;  // a multiple of 3: no padding but at the end
    for (size_t at = 0; at < size; at += GROUPS) {
        const size_t count = size - at < GROUPS ? size - at : GROUPS;
        put(out, base64(std::string(reinterpret_cast<const char*>(bytes + at), count)));
    }
}

void writeHtml(std::FILE* out, const Explanation& explanation) {
    std::string values;
    std::string moves;
    if (explanation.table != nullptr) tableBytes(*explanation.table, values, moves);
    std::fputs(PAGE_START, out);
    put(out, "<script type=\"application/json\" id=\"explanation\">" + explanationJson(explanation, true) +
                 "</script>\n<script type=\"application/json\" id=\"words\">" + pageWords(explanation.table) +
                 "</script>\n<script type=\"text/plain\" id=\"cell-values\">");
    put(out, base64(values));
    put(out, "</script>\n<script type=\"text/plain\" id=\"cell-moves\">");
    put(out, base64(moves));
    put(out, "</script>\n");
    std::fputs(PAGE_END, out);
}

}  // namespace align::explain
