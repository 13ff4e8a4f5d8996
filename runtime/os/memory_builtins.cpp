// memcpy, memmove, memset and memcmp for the programs without a C library
// (the bare Linux one, the Windows one): the compiler calls them implicitly
// (copies of records, zeroed arrays) and the runtime calls memcpy. Built
// freestanding, and their loops stay loops, not calls to themselves.
#include <cstddef>
#include <cstdint>

#include "no_library_calls.h"

extern "C" {

ALIGN_NO_LIBRARY_CALLS void* memcpy(void* destination, const void* source, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
    return destination;
}

ALIGN_NO_LIBRARY_CALLS void* memmove(void* destination, const void* source, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    if (to < from) {
        for (size_t i = 0; i < count; ++i) to[i] = from[i];
    } else {
        for (size_t i = count; i > 0; --i) to[i - 1] = from[i - 1];
    }
    return destination;
}

ALIGN_NO_LIBRARY_CALLS void* memset(void* destination, int value, size_t count) {
    auto* to = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(value);
    return destination;
}

ALIGN_NO_LIBRARY_CALLS int memcmp(const void* first, const void* second, size_t count) {
    const auto* a = static_cast<const uint8_t*>(first);
    const auto* b = static_cast<const uint8_t*>(second);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

}  // extern "C"
