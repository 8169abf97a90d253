/*
 * Parses dotted version texts into four ints the way sscanf "%d.%d.%d.%d" would, but clamps
 * instead of overflowing. Read walks the text with ReadNumber, one number per dot, and Compare
 * reads both texts and compares them number by number.
 */
#include "updater/VersionNumber.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace updater {

namespace {

// The C-locale whitespace set, checked by hand so the result never depends on the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One "%d" at `pos`; moves `pos` past it. False when no number stands there.
bool ReadNumber(std::string_view text, std::size_t& pos, int& number) {
    std::size_t i = pos;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return false;
    }
    // Accumulate in a wider type and hold it at the limit, so that a long digit run cannot
    // overflow.
    std::int64_t value = 0;
    // INT_MAX + 1 lets "-2147483648" land exactly on INT_MIN after negation. Once the limit is
    // reached, further digits are consumed but ignored, so "99999999999" becomes INT_MAX.
    constexpr std::int64_t limit = static_cast<std::int64_t>(INT_MAX) + 1;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (value < limit) {
            value = value * 10 + (text[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    } else if (value < INT_MIN) {
        value = INT_MIN;
    }
    number = static_cast<int>(value);
    pos = i;
    return true;
}

} // namespace

CVersionNumber::Numbers CVersionNumber::Read(std::string_view text) {
    Numbers numbers{0, 0, 0, 0};
    std::size_t pos = 0;
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        if (n > 0) {
            // The dot must follow the previous number directly; a blank before it ends reading,
            // and the remaining numbers stay 0.
            if (pos >= text.size() || text[pos] != '.') {
                break;
            }
            ++pos;
        }
        // A failed read leaves this number and all later ones at 0, so "4.x" reads as 4.0.0.0.
        if (!ReadNumber(text, pos, numbers[n])) {
            break;
        }
    }
    return numbers;
}

int CVersionNumber::Compare(std::string_view released, std::string_view installed) {
    if (released == installed) {
        return 0;
    }
    const Numbers r = Read(released);
    const Numbers i = Read(installed);
    for (std::size_t n = 0; n < r.size(); ++n) {
        if (r[n] != i[n]) {
            return r[n] > i[n] ? 1 : -1;
        }
    }
    return 0;
}

} // namespace updater
