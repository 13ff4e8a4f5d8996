// Text forms of the input's bytes, as the explanation shows them.
#pragma once
#include <cstdint>
#include <string>

namespace align::explain {

// Bytes so that each one shows: printable ASCII as it is (a backslash
// doubled); CR, LF, tab, NUL and byte 26 as \r \n \t \0 \z; any other byte
// as \xHH.
std::string visibleBytes(const uint8_t* bytes, int64_t count);
// A symbol as it is (they are all printable), any other byte as above.
std::string symbolText(uint8_t c);
// The symbols of a string.
std::string symbolsText(const uint8_t* symbols, int32_t count);
// The input's bytes from `start` to `end`, as far as they were read; for
// a range of a few bytes (a token, what a failure's place shows).
std::string visibleInput(int64_t start, int64_t end);
// How many of the bytes from `start` to `end` are left out when at most
// `limit` of them are shown.
int64_t bytesNotShown(int64_t start, int64_t end, int64_t limit);
// At most `limit` of them, with the count of the rest after an ellipsis.
std::string visibleInputCut(int64_t start, int64_t end, int64_t limit);

}  // namespace align::explain
