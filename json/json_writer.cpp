// JSON string literals and the values around them (json/json_writer.h).
#include "json/json_writer.h"

#include <charconv>

namespace align::json {

namespace {

constexpr char HEX[] = "0123456789abcdef";
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char FIRST_MULTIBYTE = 0x80;
// A byte that is not UTF-8 as the low half of a lone surrogate.
constexpr unsigned SURROGATE_ESCAPE = 0xDC00;

void appendEscape(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[unit >> shift & 15];
}

// The length of the valid UTF-8 character that starts at `bytes`, which
// has `left` bytes, from 2 to 4; 0 where none starts there. The second
// byte's range by the first, as Unicode's table of well-formed sequences
// has it, rules out the overlong forms, the surrogates and what lies past
// U+10FFFF.
size_t characterLength(const unsigned char* bytes, size_t left) {
    const unsigned char lead = bytes[0];
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // below: an overlong form
        if (lead == 0xED) high = 0x9F;  // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // below: an overlong form
        if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
    } else {
        return 0;  // a continuation byte, C0, C1 or F5 to FF
    }
    if (left < length || bytes[1] < low || bytes[1] > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((bytes[k] & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

void appendString(std::string& out, std::string_view text, Place place) {
    out += '"';
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t k = 0; k < text.size();) {
        const unsigned char c = bytes[k];
        size_t taken = 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < FIRST_PRINTABLE || (place == Place::htmlScript && (c == '<' || c == '>' || c == '&'))) {
            appendEscape(out, c);
        } else if (c < FIRST_MULTIBYTE) {
            out += static_cast<char>(c);
        } else if (const size_t length = characterLength(bytes + k, text.size() - k); length != 0) {
            out.append(text.data() + k, length);
            taken = length;
        } else {
            appendEscape(out, SURROGATE_ESCAPE | c);
        }
        k += taken;
    }
    out += '"';
}

void Writer::separate() {
    if (!first) text += layout.comma;
    first = false;
}

void Writer::key(std::string_view name) {
    separate();
    appendString(text, name, place);
    text += layout.colon;
    first = true;
}

void Writer::open(char bracket) {
    separate();
    text += bracket;
    first = true;
}

void Writer::close(char bracket) {
    text += bracket;
    first = false;
}

void Writer::string(std::string_view value) {
    separate();
    appendString(text, value, place);
}

void Writer::number(int64_t value) {
    separate();
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void Writer::null() {
    separate();
    text += "null";
}

void Writer::field(std::string_view name, std::string_view value) {
    key(name);
    string(value);
}

void Writer::field(std::string_view name, int64_t value) {
    key(name);
    number(value);
}

}  // namespace align::json
