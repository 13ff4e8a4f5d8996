// The runtime's buffered text streams as their users see them: opaque and
// passed by reference, as a C library's callers see its FILE. Only the
// runtime itself knows what a stream holds.
#pragma once
#include <cstdint>

namespace align {

// The characters the streams give a meaning to.
constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t END_MARK = 26;  // readChar's character at end of input, and a mark in the data

struct TextStream;
using TextReader = TextStream;
using TextWriter = TextStream;

}  // namespace align
