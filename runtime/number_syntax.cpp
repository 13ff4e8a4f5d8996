// The number syntax: how a token becomes a value of readSigned or
// readUnsigned (sign, base prefix, digits, ranges), or fails.
#include "reader_internal.h"
#include "runtime/reader_view.h"

namespace align {

namespace {

constexpr uint8_t NOT_A_DIGIT = 0xFF;

struct DigitTable {
    uint8_t value[256];
};

constexpr DigitTable makeDigitTable() {
    DigitTable t{};
    for (int c = 0; c < 256; ++c) t.value[c] = NOT_A_DIGIT;
    for (int c = '0'; c <= '9'; ++c) t.value[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t.value[c] = static_cast<uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t.value[c] = static_cast<uint8_t>(c - 'a' + 10);
    return t;
}

constexpr DigitTable DIGITS = makeDigitTable();

struct NumberPrefix {
    bool negative;
    uint32_t base;
    int32_t digitsStart;  // index of the first digit to accumulate
};

// Sign and base prefix, then leading zeros (never the token's last
// character). False when nothing is left for the digits.
bool parseNumberPrefix(const NumberToken& token, NumberPrefix& prefix) {
    const uint8_t* t = token.text;
    int32_t n = token.length;
    int32_t pos = 0;
    prefix.negative = false;
    prefix.base = 10;
    prefix.digitsStart = 0;
    // The common case: plain decimal, neither sign, prefix nor leading zero.
    if (n > 0 && t[0] >= '1' && t[0] <= '9') return true;
    if (pos < n && (t[pos] == '+' || t[pos] == '-')) {
        prefix.negative = t[pos] == '-';
        ++pos;
    }
    if (pos < n) {
        switch (t[pos]) {
            case '$': prefix.base = 16; ++pos; break;
            case '%': prefix.base = 2; ++pos; break;
            case '&': prefix.base = 8; ++pos; break;
            case '0':
                if (pos + 1 < n && (t[pos + 1] == 'x' || t[pos + 1] == 'X')) {
                    prefix.base = 16;
                    pos += 2;
                }
                break;
            default: break;
        }
    }
    while (pos < n - 1 && t[pos] == '0') ++pos;
    prefix.digitsStart = pos;
    return pos < n;
}

bool accumulateDigits(const NumberToken& token, const NumberPrefix& prefix,
                      uint64_t limit, uint64_t& value) {
    value = 0;
    for (int32_t pos = prefix.digitsStart; pos < token.length; ++pos) {
        uint8_t digit = DIGITS.value[token.text[pos]];
        if (digit >= prefix.base) return false;  // NOT_A_DIGIT is above every base
        // value <= limit < 2^32 before the step, so the step cannot wrap.
        value = value * prefix.base + digit;
        if (value > limit) return false;
    }
    return true;
}

}  // namespace

bool convertSigned(const NumberToken& token, int32_t& value) {
    NumberPrefix prefix;
    if (!parseNumberPrefix(token, prefix)) return false;
    // Decimal is range-checked as a signed number; the other bases take any
    // 32-bit pattern, so $FFFFFFFF is -1.
    const uint64_t limit = prefix.base != 10 ? UNSIGNED_LIMIT
                           : prefix.negative ? uint64_t{SIGNED_DECIMAL_LIMIT} + 1
                                             : SIGNED_DECIMAL_LIMIT;
    uint64_t magnitude = 0;
    if (!accumulateDigits(token, prefix, limit, magnitude)) return false;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (prefix.negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

bool convertUnsigned(const NumberToken& token, uint32_t& value) {
    NumberPrefix prefix;
    if (!parseNumberPrefix(token, prefix) || prefix.negative) return false;
    uint64_t magnitude = 0;
    if (!accumulateDigits(token, prefix, UNSIGNED_LIMIT, magnitude)) return false;
    value = static_cast<uint32_t>(magnitude);
    return true;
}

NumberForm numberForm(const uint8_t* text, int32_t length) {
    NumberToken token;
    token.text = text;
    token.length = length < MAX_TOKEN_LENGTH ? length : MAX_TOKEN_LENGTH;
    NumberPrefix prefix;
    parseNumberPrefix(token, prefix);
    NumberForm form{};
    form.base = prefix.base;
    form.negative = prefix.negative;
    form.signedValid = convertSigned(token, form.signedValue);
    form.unsignedValid = convertUnsigned(token, form.unsignedValue);
    return form;
}

}  // namespace align
