// The rest of the input in the live page's module (rest_input.h): the
// statement held in memory, past what the reader has taken.
#pragma once
#include <cstdint>

namespace align::explain::live {

// The statement the next reading's rest comes from.
void restFrom(const uint8_t* statement, uint64_t size);

}  // namespace align::explain::live
