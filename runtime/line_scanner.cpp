#include "line_scanner.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "stream_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ALIGN_SCAN_X86 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define ALIGN_SCAN_NEON 1
#endif

namespace align {

namespace {

constexpr int32_t BLOCK = SCAN_BLOCK_BYTES;  // bytes a word of classes covers
// Words a step of the scan classifies and checks at once.
constexpr int32_t STEP_WORDS = 16;
// The shortest usual line after its opening: a space, a digit, CR LF.
constexpr int32_t SHORTEST_TAIL = 4;
constexpr int32_t MAX_DIGITS = 3;

// A step's bytes in classes, one bit a byte: byte b of the step's first
// block in bit b % 64 of word b / 64; the word after the last is 0.
struct ByteClasses {
    uint64_t cr[STEP_WORDS + 1];
    uint64_t lf[STEP_WORDS + 1];
    uint64_t space[STEP_WORDS + 1];
    uint64_t digit[STEP_WORDS + 1];
    uint64_t inRange[STEP_WORDS + 1];  // within the opening's first..last
};

#define ALIGN_SCAN_INLINE __attribute__((always_inline)) inline

// The decimal digits of the word at `at` from byte `skipped` (0 to 2) to
// byte 2, byte 3 being the line's CR: a digit's byte XOR '0' is its value,
// and the bytes before the digits are cleared. Bytes 0 to 2 then hold the
// hundreds, tens and units.
ALIGN_SCAN_INLINE uint32_t numberPlaces(const uint8_t* at, uint32_t skipped) {
    uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    const uint32_t bits = 8 * skipped;
    return (word ^ 0x30303030U) >> bits << bits;
}

// Their number (byte 3 left out), by two multiply-adds, as the word path
// makes it.
ALIGN_SCAN_INLINE uint32_t placesValue(uint32_t places) {
    const uint32_t digits = places & 0xFFFFFFU;
    const uint32_t tens = (digits * 10 + (digits >> 8)) & 0xFFU;
    return tens * 10 + (digits >> 16);
}

struct Taken {
    int32_t end;    // where the lines taken end
    bool complete;  // every line up to the step's last LF was taken
};

// The lines of one opening shape from base[from] on, of the step that
// ends at base[to] (base at its first block, from within it); COUNT 0
// takes the shape from `opening`. Each word of the step is checked, then
// its lines are taken, unless a byte in it is not where a usual line has
// it: then only the lines before that one.
template <int32_t COUNT, uint32_t CHECKED, typename Isa>
ALIGN_SCAN_INLINE Taken takeLines(const ByteClasses& classes, const uint8_t* base, int32_t from, int32_t to,
                                  const LineOpening& opening, uint8_t*& chars, uint32_t*& values,
                                  const uint32_t* valuesEnd) {
    const int32_t count = COUNT != 0 ? COUNT : opening.count;
    const uint32_t checked = COUNT != 0 ? CHECKED : opening.checked;
    const int32_t endWord = (to + BLOCK - 1) / BLOCK;
    // The valid LFs from `from` on; the lines run to the last of them.
    uint64_t lf[STEP_WORDS + 1] = {};
    int32_t lastWord = -1;
    for (int32_t w = 0; w < endWord; ++w) {
        const int32_t high = to - w * BLOCK >= BLOCK ? BLOCK : to - w * BLOCK;
        const uint64_t valid = (high == BLOCK ? ~uint64_t{0} : (uint64_t{1} << high) - 1) &
                               (w == 0 ? ~uint64_t{0} << from : ~uint64_t{0});
        lf[w] = classes.lf[w] & valid;
        if (lf[w] != 0) lastWord = w;
    }
    uint8_t* outChars = chars;
    uint32_t* out = values;
    int32_t lineStart = from;
    bool complete = true;
    // The masks of the word before, for the bits that move into this one.
    uint64_t lfBelow = 0;
    uint64_t startsBelow = 0;
    const auto moved = [](uint64_t word, uint64_t below, int32_t by) { return (word << by) | (below >> (64 - by)); };
    for (int32_t w = 0; w <= lastWord; ++w) {
        const uint64_t lfWord = lf[w];
        const uint64_t lines = (w == 0 ? ~uint64_t{0} << from : ~uint64_t{0}) &
                               (w == lastWord ? ~uint64_t{0} >> std::countl_zero(lfWord) : ~uint64_t{0});
        const uint64_t starts = (moved(lfWord, lfBelow, 1) | (w == 0 ? uint64_t{1} << from : 0)) & lines;
        uint64_t opened = starts;
        uint64_t checkedAt = (checked & 1) != 0 ? starts : 0;
        for (int32_t k = 1; k < count; ++k) {
            const uint64_t at = moved(starts, startsBelow, k);
            opened |= at;
            if ((checked >> k & 1) != 0) checkedAt |= at;
        }
        const uint64_t spaceAt = moved(starts, startsBelow, count);
        const uint64_t cr = classes.cr[w];
        const uint64_t digit = classes.digit[w];
        const uint64_t lfBefore = (lfWord >> 1) | (lf[w + 1] << 63);
        // A line is usual when its checked characters are in range, a
        // space follows the opening, a digit the space, every other byte up
        // to its CR LF is a digit, there are at most three, and no CR
        // stands but before an LF. The fourth digit's place of a line of
        // one digit is the next line's start, which is no digit of this line.
        const uint64_t unusual = ((checkedAt & ~classes.inRange[w]) | (spaceAt & ~classes.space[w]) |
                                  (cr ^ lfBefore) | ~(opened | spaceAt | cr | lfWord | digit) |
                                  (moved(starts, startsBelow, count + 1) & ~digit) |
                                  (moved(starts, startsBelow, count + 1 + MAX_DIGITS) & digit & ~starts)) &
                                 lines;
        // The word's lines, those before an unusual byte, as many as there is
        // room for (a word holds up to 64).
        uint64_t left = unusual == 0 ? lfWord : lfWord & ((unusual & (0 - unusual)) - 1);
        if (valuesEnd - out < BLOCK) {
            uint64_t kept = 0;
            for (auto room = valuesEnd - out; room > 0 && left != 0; --room) {
                kept |= left & (0 - left);
                left &= left - 1;
            }
            left = kept;
        }
        const uint8_t* const block = base + static_cast<std::ptrdiff_t>(w) * BLOCK;
        for (; left != 0; ++out) {
            const int32_t lineEnd = std::countr_zero(left);  // its LF, within the block
            left &= left - 1;
            std::memcpy(outChars, base + lineStart, static_cast<size_t>(count));
            outChars += count;
            const int32_t lineEndAt = w * BLOCK + lineEnd;
            // Digits: the line's length less the opening, the space and CR LF.
            const int32_t digits = lineEndAt - lineStart - count - 2;
            *out = Isa::value(numberPlaces(block + lineEnd - 4, static_cast<uint32_t>(MAX_DIGITS - digits)));
            lineStart = lineEndAt + 1;
        }
        if (unusual != 0) {
            complete = false;
            break;
        }
        if (out == valuesEnd) break;
        lfBelow = lfWord;
        startsBelow = starts;
    }
    chars = outChars;
    values = out;
    return {lineStart, complete};
}

// The two shapes the problem reader uses, each compiled for its constants.
template <typename Isa>
ALIGN_SCAN_INLINE Taken takeShapes(const ByteClasses& classes, const uint8_t* base, int32_t from, int32_t to,
                                   const LineOpening& opening, uint8_t*& chars, uint32_t*& values,
                                   const uint32_t* valuesEnd) {
    if (opening.count == 1 && opening.checked == 0b1) {
        return takeLines<1, 0b1, Isa>(classes, base, from, to, opening, chars, values, valuesEnd);
    }
    if (opening.count == 3 && opening.checked == 0b101) {
        return takeLines<3, 0b101, Isa>(classes, base, from, to, opening, chars, values, valuesEnd);
    }
    return takeLines<0, 0, Isa>(classes, base, from, to, opening, chars, values, valuesEnd);
}

// The steps of the scan over base[from, to): each classifies up to
// STEP_WORDS blocks from the block of its first line's start, then takes
// their lines; the next starts where they end. `Isa` classifies a block
// and makes a number of its places.
template <typename Isa>
ALIGN_SCAN_INLINE int32_t scanSteps(const uint8_t* base, int32_t from, int32_t to,
                                    const LineOpening& opening, uint8_t*& chars, uint32_t*& values,
                                    const uint32_t* valuesEnd) {
    ByteClasses classes;
    while (values != valuesEnd && to - from >= opening.count + SHORTEST_TAIL) {
        const int32_t first = from / BLOCK * BLOCK;
        const int32_t stepTo = to - first < STEP_WORDS * BLOCK ? to : first + STEP_WORDS * BLOCK;
        const int32_t words = (stepTo - first + BLOCK - 1) / BLOCK;
        for (int32_t w = 0; w < words; ++w) Isa::classify(base + first + static_cast<std::ptrdiff_t>(w) * BLOCK, w, opening, classes);
        classes.cr[words] = classes.lf[words] = classes.space[words] = classes.digit[words] =
            classes.inRange[words] = 0;
        const Taken taken =
            takeShapes<Isa>(classes, base + first, from - first, stepTo - first, opening, chars, values, valuesEnd);
        const int32_t end = first + taken.end;
        if (end == from || !taken.complete) return end;
        from = end;
    }
    return from;
}

#if ALIGN_SCAN_X86
// The classes by signed compares: the bytes from 128 are negative, so they
// fall in no range (`last` is below 127).
ALIGN_SCAN_INLINE void classifySse2(const uint8_t* block, int32_t word, const LineOpening& opening,
                                    ByteClasses& classes) {
    const __m128i crs = _mm_set1_epi8(CR);
    const __m128i lfs = _mm_set1_epi8(LF);
    const __m128i spaces = _mm_set1_epi8(' ');
    const __m128i belowDigits = _mm_set1_epi8('0' - 1);
    const __m128i aboveDigits = _mm_set1_epi8('9' + 1);
    const __m128i belowRange = _mm_set1_epi8(static_cast<char>(opening.first - 1));
    const __m128i aboveRange = _mm_set1_epi8(static_cast<char>(opening.last + 1));
    uint64_t cr = 0, lf = 0, space = 0, digit = 0, inRange = 0;
    for (int32_t part = 0; part < BLOCK / 16; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + std::ptrdiff_t{16} * part));
        const auto bits = [part](__m128i mask) {
            return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(mask))} << (16 * part);
        };
        cr |= bits(_mm_cmpeq_epi8(v, crs));
        lf |= bits(_mm_cmpeq_epi8(v, lfs));
        space |= bits(_mm_cmpeq_epi8(v, spaces));
        digit |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, belowDigits), _mm_cmplt_epi8(v, aboveDigits)));
        inRange |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, belowRange), _mm_cmplt_epi8(v, aboveRange)));
    }
    classes.cr[word] = cr;
    classes.lf[word] = lf;
    classes.space[word] = space;
    classes.digit[word] = digit;
    classes.inRange[word] = inRange;
}

// AVX2 with BMI1 and BMI2, which every processor with AVX2 has, and the
// scanner asks for with it: shifts by a register without moves.
#define ALIGN_SCAN_AVX2 __attribute__((target("avx2,bmi,bmi2")))

ALIGN_SCAN_AVX2 ALIGN_SCAN_INLINE void classifyAvx2(const uint8_t* block, int32_t word, const LineOpening& opening,
                                                    ByteClasses& classes) {
    const __m256i crs = _mm256_set1_epi8(CR);
    const __m256i lfs = _mm256_set1_epi8(LF);
    const __m256i spaces = _mm256_set1_epi8(' ');
    const __m256i belowDigits = _mm256_set1_epi8('0' - 1);
    const __m256i aboveDigits = _mm256_set1_epi8('9' + 1);
    const __m256i belowRange = _mm256_set1_epi8(static_cast<char>(opening.first - 1));
    const __m256i aboveRange = _mm256_set1_epi8(static_cast<char>(opening.last + 1));
    uint64_t cr = 0, lf = 0, space = 0, digit = 0, inRange = 0;
    for (int32_t part = 0; part < BLOCK / 32; ++part) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + std::ptrdiff_t{32} * part));
        const auto bits = [part](__m256i mask) ALIGN_SCAN_AVX2 {
            return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(mask))} << (32 * part);
        };
        cr |= bits(_mm256_cmpeq_epi8(v, crs));
        lf |= bits(_mm256_cmpeq_epi8(v, lfs));
        space |= bits(_mm256_cmpeq_epi8(v, spaces));
        digit |= bits(_mm256_and_si256(_mm256_cmpgt_epi8(v, belowDigits), _mm256_cmpgt_epi8(aboveDigits, v)));
        inRange |= bits(_mm256_and_si256(_mm256_cmpgt_epi8(v, belowRange), _mm256_cmpgt_epi8(aboveRange, v)));
    }
    classes.cr[word] = cr;
    classes.lf[word] = lf;
    classes.space[word] = space;
    classes.digit[word] = digit;
    classes.inRange[word] = inRange;
}

struct Sse2Scan {
    static void classify(const uint8_t* block, int32_t word, const LineOpening& opening, ByteClasses& classes) {
        classifySse2(block, word, opening, classes);
    }
    static uint32_t value(uint32_t places) { return placesValue(places); }
};

struct Avx2Scan {
    ALIGN_SCAN_AVX2 static void classify(const uint8_t* block, int32_t word, const LineOpening& opening,
                                         ByteClasses& classes) {
        classifyAvx2(block, word, opening, classes);
    }
    // The three bytes spread 16 bits apart, so that one multiply sums them
    // at bit 32 without a carry from below or an overlap from above.
    ALIGN_SCAN_AVX2 static uint32_t value(uint32_t places) {
        constexpr uint64_t SPREAD = 0xFF00FF00FF;
        constexpr uint64_t WEIGHTS = (uint64_t{100} << 32) + (uint64_t{10} << 16) + 1;
        return static_cast<uint32_t>(_pdep_u64(places, SPREAD) * WEIGHTS >> 32) & 0x3FFU;
    }
};

// AVX-512 BW compares a whole block into mask registers, one bit a byte.
#define ALIGN_SCAN_AVX512 __attribute__((target("avx512f,avx512bw,bmi,bmi2")))

struct Avx512Scan {
    ALIGN_SCAN_AVX512 static void classify(const uint8_t* block, int32_t word, const LineOpening& opening,
                                           ByteClasses& classes) {
        const __m512i v = _mm512_loadu_si512(block);
        classes.cr[word] = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(CR));
        classes.lf[word] = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(LF));
        classes.space[word] = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' '));
        // Unsigned: a byte below the range's first wraps above its span.
        classes.digit[word] = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('0')), _mm512_set1_epi8(9));
        classes.inRange[word] =
            _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(opening.first))),
                                   _mm512_set1_epi8(static_cast<char>(opening.last - opening.first)));
    }
    ALIGN_SCAN_AVX512 static uint32_t value(uint32_t places) { return Avx2Scan::value(places); }
};

int32_t scanSse2(const uint8_t* base, int32_t from, int32_t to, const LineOpening& opening, uint8_t*& chars,
                 uint32_t*& values, const uint32_t* valuesEnd) {
    return scanSteps<Sse2Scan>(base, from, to, opening, chars, values, valuesEnd);
}

ALIGN_SCAN_AVX2 int32_t scanAvx2(const uint8_t* base, int32_t from, int32_t to, const LineOpening& opening,
                                 uint8_t*& chars, uint32_t*& values, const uint32_t* valuesEnd) {
    return scanSteps<Avx2Scan>(base, from, to, opening, chars, values, valuesEnd);
}

ALIGN_SCAN_AVX512 int32_t scanAvx512(const uint8_t* base, int32_t from, int32_t to, const LineOpening& opening,
                                     uint8_t*& chars, uint32_t*& values, const uint32_t* valuesEnd) {
    return scanSteps<Avx512Scan>(base, from, to, opening, chars, values, valuesEnd);
}

// AVX-512 with VBMI2 takes the lines of a 64-byte window from a line start
// at once, with no step a line: the window's lines end within it, so their
// masks need nothing from a window before or after, and the bytes the take
// gives (the openings' characters, each number's hundreds, tens and units)
// are compressed out of the window by their masks. A window past the last
// valid byte is loaded masked: nothing is read there.
#define ALIGN_SCAN_WINDOWS __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

template <int32_t COUNT, uint32_t CHECKED>
ALIGN_SCAN_WINDOWS ALIGN_SCAN_INLINE int32_t scanWindows(const uint8_t* base, int32_t from, int32_t to,
                                                         const LineOpening& opening, uint8_t*& chars,
                                                         uint32_t*& values, const uint32_t* valuesEnd) {
    const int32_t count = COUNT != 0 ? COUNT : opening.count;
    const uint32_t checked = COUNT != 0 ? CHECKED : opening.checked;
    const __m512i crs = _mm512_set1_epi8(CR);
    const __m512i lfs = _mm512_set1_epi8(LF);
    const __m512i spaces = _mm512_set1_epi8(' ');
    const __m512i zeros = _mm512_set1_epi8('0');
    const __m512i nines = _mm512_set1_epi8(9);
    const __m512i rangeFirst = _mm512_set1_epi8(static_cast<char>(opening.first));
    const __m512i rangeSpan = _mm512_set1_epi8(static_cast<char>(opening.last - opening.first));
    uint8_t* outChars = chars;
    uint32_t* out = values;
    int32_t at = from;
    while (out != valuesEnd && to - at >= count + SHORTEST_TAIL) {
        const __m512i v = to - at >= BLOCK ? _mm512_loadu_si512(base + at)
                                           : _mm512_maskz_loadu_epi8(_bzhi_u64(~uint64_t{0}, static_cast<uint32_t>(to - at)), base + at);
        const uint64_t lf = _mm512_cmpeq_epi8_mask(v, lfs);
        if (lf == 0) break;
        // The window's whole lines: up to its last LF.
        const uint64_t region = ~uint64_t{0} >> _lzcnt_u64(lf);
        const uint64_t cr = _mm512_cmpeq_epi8_mask(v, crs);
        const uint64_t space = _mm512_cmpeq_epi8_mask(v, spaces);
        const uint64_t digit = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, zeros), nines);
        const uint64_t inRange = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, rangeFirst), rangeSpan);
        const uint64_t starts = ((lf << 1) | 1) & region;
        uint64_t opened = starts;
        uint64_t checkedAt = (checked & 1) != 0 ? starts : 0;
        for (int32_t k = 1; k < count; ++k) {
            opened |= starts << k;
            if ((checked >> k & 1) != 0) checkedAt |= starts << k;
        }
        const uint64_t spaceAt = starts << count;
        // As the block scanner's test, within the window: and each LF right
        // after a CR (an LF that opens the window has none), each CR right
        // before an LF.
        const uint64_t unusual = ((checkedAt & ~inRange) | (spaceAt & ~space) | ((cr << 1) ^ lf) |
                                  ~(opened | spaceAt | cr | lf | digit) | ((starts << (count + 1)) & ~digit) |
                                  ((starts << (count + 1 + MAX_DIGITS)) & digit & ~starts)) &
                                 region;
        // All the window's lines, the usual case; else those before the
        // first unusual byte (and the scan ends with them), as many as there
        // is room for. The next window's start depends on the LFs alone, so
        // that it need not wait for the test.
        uint64_t take = lf;
        uint64_t taken = region;
        const std::ptrdiff_t room = valuesEnd - out;
        if (unusual != 0 || room < BLOCK) {
            take &= (unusual & (0 - unusual)) - 1;
            if (room < BLOCK) take = _pdep_u64(_bzhi_u64(~uint64_t{0}, static_cast<uint32_t>(room)), take);
            if (take == 0) break;
            taken = ~uint64_t{0} >> _lzcnt_u64(take);
        }
        const auto lines = static_cast<uint32_t>(_mm_popcnt_u64(take));
        const int32_t charCount = static_cast<int32_t>(lines) * count;
        _mm512_mask_storeu_epi8(outChars, _bzhi_u64(~uint64_t{0}, static_cast<uint32_t>(charCount)),
                                _mm512_maskz_compress_epi8(opened & taken, v));
        outChars += charCount;
        // Each line's number from the four bytes before its LF, compressed
        // into a word a line: hundreds, tens, units and the CR, the digits
        // as values and every other byte 0 (a space or the opening's end
        // where a number has fewer than three digits). Then one multiply-add
        // of the byte pairs and one of the word pairs.
        const __m512i digits = _mm512_maskz_sub_epi8(digit & ~opened & taken, v, zeros);
        const uint64_t crTaken = cr & taken;
        const __m512i places =
            _mm512_maskz_compress_epi8(crTaken | crTaken >> 1 | crTaken >> 2 | crTaken >> 3, digits);
        const __m512i number = _mm512_madd_epi16(_mm512_maddubs_epi16(places, _mm512_set1_epi32(0x00010A64)),
                                                 _mm512_set1_epi32(0x00010001));
        _mm512_mask_storeu_epi32(out, static_cast<__mmask16>(_bzhi_u32(~0U, lines)), number);
        out += lines;
        at += BLOCK - static_cast<int32_t>(_lzcnt_u64(take));
        if (unusual != 0) break;
    }
    chars = outChars;
    values = out;
    return at;
}

ALIGN_SCAN_WINDOWS int32_t scanAvx512Windows(const uint8_t* base, int32_t from, int32_t to, const LineOpening& opening,
                                            uint8_t*& chars, uint32_t*& values, const uint32_t* valuesEnd) {
    // A line's four bytes before its LF must lie within it (a line without
    // characters before the number may be four bytes short).
    if (opening.count < 1) return from;
    if (opening.count == 1 && opening.checked == 0b1) {
        return scanWindows<1, 0b1>(base, from, to, opening, chars, values, valuesEnd);
    }
    if (opening.count == 3 && opening.checked == 0b101) {
        return scanWindows<3, 0b101>(base, from, to, opening, chars, values, valuesEnd);
    }
    return scanWindows<0, 0>(base, from, to, opening, chars, values, valuesEnd);
}
#endif

#if ALIGN_SCAN_NEON
// NEON has no byte mask move: each compare's bytes are weighted by their
// bit in the byte and each half summed.
ALIGN_SCAN_INLINE uint64_t neonBits(uint8x16_t mask, int32_t part) {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weighted = vandq_u8(mask, weights);
    const uint64_t low = vaddv_u8(vget_low_u8(weighted));
    const uint64_t high = vaddv_u8(vget_high_u8(weighted));
    return (low | high << 8) << (16 * part);
}

ALIGN_SCAN_INLINE void classifyNeon(const uint8_t* block, int32_t word, const LineOpening& opening,
                                    ByteClasses& classes) {
    uint64_t cr = 0, lf = 0, space = 0, digit = 0, inRange = 0;
    for (int32_t part = 0; part < BLOCK / 16; ++part) {
        const uint8x16_t v = vld1q_u8(block + std::ptrdiff_t{16} * part);
        cr |= neonBits(vceqq_u8(v, vdupq_n_u8(CR)), part);
        lf |= neonBits(vceqq_u8(v, vdupq_n_u8(LF)), part);
        space |= neonBits(vceqq_u8(v, vdupq_n_u8(' ')), part);
        digit |= neonBits(vandq_u8(vcgeq_u8(v, vdupq_n_u8('0')), vcleq_u8(v, vdupq_n_u8('9'))), part);
        inRange |= neonBits(vandq_u8(vcgeq_u8(v, vdupq_n_u8(opening.first)), vcleq_u8(v, vdupq_n_u8(opening.last))),
                            part);
    }
    classes.cr[word] = cr;
    classes.lf[word] = lf;
    classes.space[word] = space;
    classes.digit[word] = digit;
    classes.inRange[word] = inRange;
}

struct NeonScan {
    static void classify(const uint8_t* block, int32_t word, const LineOpening& opening, ByteClasses& classes) {
        classifyNeon(block, word, opening, classes);
    }
    static uint32_t value(uint32_t places) { return placesValue(places); }
};
#endif

}  // namespace

ScanIsa baselineScanIsa() {
#if ALIGN_SCAN_X86
    return ScanIsa::sse2;
#elif ALIGN_SCAN_NEON
    return ScanIsa::neon;
#else
    return ScanIsa::words;
#endif
}

int32_t scanUsualLines(ScanIsa isa, [[maybe_unused]] const uint8_t* base, int32_t from, int32_t to,
                       const LineOpening& opening, [[maybe_unused]] uint8_t*& chars,
                       [[maybe_unused]] uint32_t*& values, [[maybe_unused]] const uint32_t* valuesEnd) {
    if (to - from < opening.count + SHORTEST_TAIL) return from;
    switch (isa) {
#if ALIGN_SCAN_X86
        case ScanIsa::sse2: return scanSse2(base, from, to, opening, chars, values, valuesEnd);
        case ScanIsa::avx2: return scanAvx2(base, from, to, opening, chars, values, valuesEnd);
        case ScanIsa::avx512: return scanAvx512(base, from, to, opening, chars, values, valuesEnd);
        case ScanIsa::avx512vbmi2: return scanAvx512Windows(base, from, to, opening, chars, values, valuesEnd);
#endif
#if ALIGN_SCAN_NEON
        case ScanIsa::neon: return scanSteps<NeonScan>(base, from, to, opening, chars, values, valuesEnd);
#endif
        default: return from;
    }
}

}  // namespace align
