// The SIMD128 scanners: a window's classes by 16-byte compares and bit
// masks, and a string's symbols 16 at a time.
#pragma once
#include "isa/simd128/set.h"
#include "read/scan_windows.h"

#if ALIGN_BUILDS_SIMD128
#include <wasm_simd128.h>

namespace align::simd128 {

using scan::WINDOW_BYTES;
using scan::WindowClasses;

ALIGN_SCAN_INLINE v128_t within(v128_t v, uint8_t first, uint8_t last) {
    return wasm_v128_and(wasm_u8x16_ge(v, wasm_u8x16_splat(first)), wasm_u8x16_le(v, wasm_u8x16_splat(last)));
}

struct Windows {
    static ALIGN_SCAN_INLINE void classify(const uint8_t* window, WindowClasses& classes) {
        const auto bits = [](v128_t mask, int32_t part) {
            return uint64_t{static_cast<uint16_t>(wasm_i8x16_bitmask(mask))} << (16 * part);
        };
        uint64_t lf = 0, cr = 0, space = 0, digit = 0, symbol = 0;
        constexpr int32_t PARTS = WINDOW_BYTES / 16;
        v128_t parts[PARTS + 1];
        for (int32_t part = 0; part < PARTS; ++part) parts[part] = wasm_v128_load(window + std::ptrdiff_t{16} * part);
        parts[PARTS] = wasm_i8x16_splat(0);
        const v128_t spaces = wasm_u8x16_splat(' ');
        for (int32_t part = 0; part < PARTS; ++part) {
            const v128_t v = parts[part];
            // The bytes one on: the window's last has none, a 0.
            const v128_t next = wasm_i8x16_shuffle(v, parts[part + 1], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                   15, 16);
            const v128_t digits = within(v, '0', '9');
            lf |= bits(wasm_i8x16_eq(v, wasm_u8x16_splat(LF)), part);
            cr |= bits(wasm_i8x16_eq(v, wasm_u8x16_splat(CR)), part);
            space |= bits(wasm_i8x16_eq(v, spaces), part);
            digit |= bits(digits, part);
            symbol |= bits(within(v, FIRST_SYMBOL, LAST_SYMBOL), part);
            // The digits' values where no space follows, as 16-bit words.
            const v128_t values =
                wasm_v128_andnot(wasm_v128_and(wasm_i8x16_sub(v, wasm_u8x16_splat('0')), digits), wasm_i8x16_eq(next, spaces));
            auto* const words = classes.digits + std::ptrdiff_t{16} * part;
            wasm_v128_store(words, wasm_u16x8_extend_low_u8x16(values));
            wasm_v128_store(words + 8, wasm_u16x8_extend_high_u8x16(values));
        }
        classes.lf = lf;
        classes.cr = cr;
        classes.space = space;
        classes.digit = digit;
        classes.symbol = symbol;
    }
};

// A string's symbols, 16 at a time.
struct Runs {
    static ALIGN_SCAN_INLINE uint32_t symbols(const uint8_t* bytes) {
        return static_cast<uint16_t>(wasm_i8x16_bitmask(within(wasm_v128_load(bytes), FIRST_SYMBOL, LAST_SYMBOL)));
    }
};

#if ALIGN_WINDOW_SCANNERS
template <typename Form, typename Sink>
int32_t scanLines(scan::ScanPlace& place, int32_t room, Sink& sink) {
    return scan::scanWindows<Windows, Form>(place, room, sink);
}
#endif

}  // namespace align::simd128

#endif
