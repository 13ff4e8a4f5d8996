// The reader's batches: lines of the usual form (`X 123`, `X Y 123`) taken
// many at a time, and runs of characters of one range.
#include <bit>
#include <cstring>

#include "fast_paths.h"
#include "stream_internal.h"
#include "line_scanner.h"
#include "os.h"
#include "runtime/processor.h"
#include "runtime/reader.h"

namespace align {

namespace {

// The usual form after the characters: one space, one to three decimal
// digits, CR LF; six bytes at most, read as one 8-byte word.
constexpr int32_t USUAL_ROOM = 8;
constexpr uint64_t EACH_BYTE = 0x0101010101010101;
constexpr uint64_t BYTE_MASK = 0xFF;
// XORed into the word: the digits' bytes become their values, and the
// space before them 0.
constexpr uint64_t DIGITS_AND_SPACE = EACH_BYTE * '0' ^ ('0' ^ ' ');
// Added to a byte, sets its high bit when it is above 9 and below 0x8A
// (from 0x80 the byte's own bit shows); byte 7 counts as a non-digit
// whatever it is, so that a non-digit is always found. A byte from 0x8A
// carries into the next, but only above a non-digit, where nothing is used.
constexpr uint64_t ABOVE_NINE = (EACH_BYTE * (0x80 - DECIMAL_BASE) & ~(BYTE_MASK << 56)) | (0x80ULL << 56);
// The high bit of bytes 1 to 7: byte 0 is the space, tested apart.
constexpr uint64_t AFTER_SPACE_HIGH_BITS = 0x8080808080808000;
constexpr uint64_t LINE_END_MASK = 0xFFFF;
// CR LF as it stands in the XORed word.
constexpr uint64_t CR_LF_DIGITS = (CR ^ '0') | ((LF ^ '0') << 8);
constexpr uint32_t FIRST_CR_SHIFT = 2 * 8;   // one digit
constexpr uint32_t CR_SHIFT_SPREAD = 2 * 8;  // up to three digits
constexpr uint32_t UNITS_BYTE_END = 4 * 8;   // the digits moved to end at byte 3

// The eight bytes at `at` as a number, the first in the low byte.
inline uint64_t littleEndianWord(const uint8_t* at) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Whether the line's checked characters lie in the opening's range.
[[gnu::always_inline]] inline bool openingInRange(const uint8_t* chars, LineOpening opening) {
    const auto span = static_cast<uint8_t>(opening.last - opening.first);
    uint32_t outside = 0;
    for (int32_t k = 0; k < opening.count; ++k) {
        outside |= static_cast<uint32_t>(static_cast<uint8_t>(chars[k] - opening.first) > span) << k;
    }
    return (outside & opening.checked) == 0;
}

// The usual form, decided on one word with one branch: the digits' count
// varies from line to line, and a branch on it would be mispredicted. Where
// the line ends, and the number; nullptr for any other form, which the
// general steps then decide.
[[gnu::always_inline]] inline const uint8_t* usualLineEnd(const uint8_t* at, uint32_t& value) {
    const uint64_t digits = littleEndianWord(at) ^ DIGITS_AND_SPACE;
    // A byte is a digit when its value is at most 9: then neither its high
    // bit nor that of value + (0x80 - 10) is set. Byte 0 is 0 when the line
    // is taken, so nothing carries into byte 1.
    const uint64_t notDigits = ((digits + ABOVE_NINE) | digits) & AFTER_SPACE_HIGH_BITS;
    // The first byte after the space that is not a digit must be the CR:
    // 8 times its index.
    const uint32_t crShift = static_cast<uint32_t>(__builtin_ctzll(notDigits)) & ~7U;
    const uint64_t wrong = (digits & BYTE_MASK) | (((digits >> crShift) & LINE_END_MASK) ^ CR_LF_DIGITS) |
                           static_cast<uint64_t>(crShift - FIRST_CR_SHIFT > CR_SHIFT_SPREAD);
    if (wrong != 0) return nullptr;
    // The digits moved up to end at byte 3 (the space's 0 and zeros before
    // them), then bytes 0 to 2 of `places` are the hundreds, tens and units.
    const uint32_t places = static_cast<uint32_t>(digits << (UNITS_BYTE_END - crShift)) >> 8;
    const uint32_t tens = (places * DECIMAL_BASE + (places >> 8)) & BYTE_MASK;  // hundreds * 10 + tens
    value = tens * DECIMAL_BASE + (places >> 16);
    return at + crShift / 8 + 2;
}

// Leaves the stream where the lines taken end, `at` in the bytes that start
// with the buffer's: in the buffer as it stands, or past it in the bytes
// read ahead, after the refills that the single operations would have made
// on the way (one a buffer's worth, up to the one that holds the last byte
// taken), which cannot fail. Whether it refilled.
[[gnu::always_inline]] inline bool commitTaken(TextReader& in, int32_t at) {
    if (at <= in.bufferEnd) {
        in.bufferPos = at;
        return false;
    }
    const int32_t past = at - in.bufferEnd;
    const int32_t last = (past - 1) / STREAM_BUFFER_SIZE;
    for (int32_t k = 0; k <= last; ++k) refill(in);
    in.bufferPos = past - last * STREAM_BUFFER_SIZE;
    return true;
}

LineScanner scannerSetting = LineScanner::automatic;
// Lines taken so far: AVX2 repays the processor query (two CPUID, 3 us each
// under a hypervisor) only over thousands of lines, so the automatic
// scanner asks once it has taken that many, or once the bytes read ahead
// would hold about as many (8 bytes a line), and nobody has asked yet.
int64_t linesTaken;
constexpr int64_t ASK_AFTER_LINES = 4096;
constexpr int32_t ASK_AFTER_BYTES_AHEAD = ASK_AFTER_LINES * 8;

ScanIsa scanIsa(int32_t aheadCount) {
    switch (scannerSetting) {
        case LineScanner::lineByLine: return ScanIsa::words;
        case LineScanner::baseline: return baselineScanIsa();
        case LineScanner::avx2: return ScanIsa::avx2;
        case LineScanner::avx512: return ScanIsa::avx512;
        case LineScanner::avx512vbmi2: return ScanIsa::avx512vbmi2;
        case LineScanner::automatic: break;
    }
    if (!processorFeaturesKnown() && linesTaken < ASK_AFTER_LINES && aheadCount < ASK_AFTER_BYTES_AHEAD) {
        return baselineScanIsa();
    }
    const ProcessorFeatures& features = processorFeatures();
    if (!features.bmi2) return baselineScanIsa();
    if (features.avx512vbmi2) return ScanIsa::avx512vbmi2;
    if (features.avx512) return ScanIsa::avx512;
    return features.avx2 ? ScanIsa::avx2 : baselineScanIsa();
}

}  // namespace

void setLineScanner(LineScanner scanner) { scannerSetting = scanner; }

namespace {

// The take for one opening shape; COUNT 0 takes it from the arguments. The
// two shapes the problem reader uses are compiled for their constants.
template <int32_t COUNT, uint32_t CHECKED>
[[gnu::always_inline]] inline int32_t takeShape(TextReader& in, uint8_t* chars, int32_t anyCount, uint32_t anyChecked,
                                                uint8_t low, uint8_t high, uint32_t* values, int32_t maxLines) {
    const int32_t count = COUNT != 0 ? COUNT : anyCount;
    const LineOpening opening{count, COUNT != 0 ? CHECKED : anyChecked, low, high};
    // What is read ahead changes with a refill alone.
    const uint8_t* ahead = nullptr;
    int32_t aheadCount = osReadAhead(in.handle, &ahead);
    const ScanIsa isa = scanIsa(aheadCount);
    uint32_t* value = values;
    uint32_t* const valuesEnd = values + maxLines;
    while (value != valuesEnd) {
        // The bytes the lines are taken from: the buffer's, and where the
        // next refills' bytes are read ahead (behind the buffer's own in the
        // same memory), those of as many whole refills as there are.
        const int32_t refills = aheadCount / STREAM_BUFFER_SIZE;
        const uint8_t* const base = refills > 0 ? ahead - in.bufferEnd : in.buffer;
        const uint8_t* const readable = refills > 0 ? ahead + aheadCount : in.buffer + in.bufferEnd;
        const int32_t to = in.bufferEnd + refills * STREAM_BUFFER_SIZE;
        const int32_t from = in.bufferPos;
        // The baseline and AVX2 scanners pay over the bytes of refills;
        // within one refill's buffer the word path is as fast or faster (the
        // README has the figures), so the automatic choice leaves a buffer
        // alone to it unless AVX-512 is there.
        const bool vectors = isa != ScanIsa::words &&
                             (refills > 0 || scannerSetting != LineScanner::automatic || isa == ScanIsa::avx512 ||
                              isa == ScanIsa::avx512vbmi2);
        int32_t at = from;
        if (vectors) {
            // The scanner reads whole blocks from `base`: those of the bytes read.
            const auto blocks = static_cast<int32_t>((readable - base) / SCAN_BLOCK_BYTES * SCAN_BLOCK_BYTES);
            at = scanUsualLines(isa, base, at, to < blocks ? to : blocks, opening, chars, value, valuesEnd);
        }
        // The lines in the usual form with room for the test before `to`,
        // that the scanner left or that it does not take (a usual line ends
        // within the test's bytes, so before `to` too); the outputs in
        // locals, which stay in registers, as the scanner's references to
        // `chars` and `value` keep those in memory.
        if (value != valuesEnd) {
            const uint8_t* line = base + at;
            const uint8_t* const end = base + to;
            uint8_t* outChars = chars;
            uint32_t* out = value;
            while (end - line >= count + USUAL_ROOM) {
                const uint8_t* const next = usualLineEnd(line + count, *out);
                if (next == nullptr || !openingInRange(line, opening)) break;
                std::memcpy(outChars, line, static_cast<size_t>(count));
                line = next;
                outChars += count;
                if (++out == valuesEnd) break;
            }
            at = static_cast<int32_t>(line - base);
            chars = outChars;
            value = out;
        }
        if (at != from && commitTaken(in, at)) {
            aheadCount = osReadAhead(in.handle, &ahead);
            continue;
        }
        if (value == valuesEnd) break;
        // Within the bytes as they stand the scan and the word path take no
        // more: one line in plain form in the buffer, or none. readChar
        // takes the characters from the buffer as it stands only if they are
        // all there, and the number read that follows refills an empty one.
        const uint8_t* const first = in.buffer + in.bufferPos;
        const uint8_t* const end = in.buffer + in.bufferEnd;
        if (end - first <= count || !openingInRange(first, opening)) break;
        const uint8_t* const numberEnd = plainDecimalEnd(first + count, end, UNSIGNED_LIMIT, *value);
        if (numberEnd == nullptr) break;
        const uint8_t* const next = lineEndInBuffer(numberEnd, end);
        if (next == nullptr) break;
        std::memcpy(chars, first, static_cast<size_t>(count));
        in.bufferPos = static_cast<int32_t>(next - in.buffer);
        chars += count;
        ++value;
    }
    linesTaken += value - values;
    return static_cast<int32_t>(value - values);
}

}  // namespace

int32_t takeOpenedLines(TextReader& in, uint8_t* chars, int32_t count, uint32_t checked, uint8_t low,
                        uint8_t high, uint32_t* values, int32_t maxLines) {
    if (ioErrorCode != 0) return 0;
    if (count == 1 && checked == 0b1) return takeShape<1, 0b1>(in, chars, count, checked, low, high, values, maxLines);
    if (count == 3 && checked == 0b101) {
        return takeShape<3, 0b101>(in, chars, count, checked, low, high, values, maxLines);
    }
    return takeShape<0, 0>(in, chars, count, checked, low, high, values, maxLines);
}

int32_t takeCharRun(TextReader& in, uint8_t* dest, int32_t capacity, uint8_t first, uint8_t last) {
    if (ioErrorCode != 0) return 0;
    const int32_t start = in.bufferPos;
    const int32_t end = in.bufferEnd - start < capacity ? in.bufferEnd : start + capacity;
    int32_t pos = start;
    for (; pos < end; ++pos) {
        const uint8_t c = in.buffer[pos];
        if (c < first || c > last) break;
        dest[pos - start] = c;
    }
    in.bufferPos = pos;
    return pos - start;
}

}  // namespace align
