// JSON text as align-explain and align-batch write it: string literals
// under one rule for bytes that are not UTF-8, and objects and lists
// built a value at a time. It knows nothing of the tools: bytes in, text
// out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace align::json {

// Where the text goes: on its own (a file, a line), or inside a script
// element of an HTML page, where '<', '>' and '&' are escaped too, so that
// no string can end the script that holds it.
enum class Place : uint8_t { alone, htmlScript };

// Appends `text` as a JSON string literal. Valid UTF-8 stays as it is;
// '"' and '\' are escaped by a backslash, and the bytes below 0x20 (and,
// in a page, '<', '>' and '&') as \u00xx. Each byte that is not part of a
// valid UTF-8 character (a lone continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short) is written as
// the lone surrogate \udcxx, xx the byte: the escape Python's
// surrogateescape reads back, so that the string's bytes are had again
// exactly, and one that no valid UTF-8 text gives.
void appendString(std::string& out, std::string_view text, Place place = Place::alone);

// The separators between the values of an object or a list, and between a
// key and its value.
struct Layout {
    const char* comma;
    const char* colon;
};
inline constexpr Layout COMPACT{",", ":"};
inline constexpr Layout SPACED{", ", ": "};

// Appends values to `text`, with the commas between them: open('{'),
// then key and value pairs (field), close('}'); lists alike with '['.
struct Writer {
    std::string& text;
    Layout layout = COMPACT;
    Place place = Place::alone;
    bool first = true;  // no value yet in the object or list open

    void separate();  // the comma before a value, where one is due
    void key(std::string_view name);
    void open(char bracket);
    void close(char bracket);
    void string(std::string_view value);
    void number(int64_t value);
    void null();
    void field(std::string_view name, std::string_view value);
    void field(std::string_view name, int64_t value);
};

}  // namespace align::json
