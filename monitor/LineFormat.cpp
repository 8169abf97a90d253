/*
 * Implements the printf-like appenders by writing the digits into a small stack buffer and then
 * padding through Pad before appending them. HexDigits produces hex digits backwards;
 * std::to_chars produces the decimal and fixed-notation digits. The zero-padded forms put any
 * minus sign out first, so the zeros land between the sign and the digits.
 */
#include "monitor/LineFormat.h"

#include <charconv>
#include <cmath>

namespace monitor::linefmt {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Nothing is added when width is zero or less, or when the digits already fill it; width counts
// characters, so width 3 for "7" adds two fill characters.
void Pad(std::string& out, std::size_t length, int width, char fill) {
    if (width > 0 && length < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - length, fill);
}

// Hex digits of `value` written backwards from `end`; returns the first digit.
char* HexDigits(char* end, std::uint64_t value) {
    char* p = end;
    // A do-while, so that zero still yields one digit, "0".
    do {
        *--p = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return p;
}

} // namespace

void AppendHex(std::string& out, std::uint64_t value, int digits) {
    // Sixteen places hold any 64-bit value in hex.
    char buffer[16];
    char* end = buffer + sizeof buffer;
    const char* first = HexDigits(end, value);
    const auto length = static_cast<std::size_t>(end - first);
    Pad(out, length, digits, '0');
    out.append(first, length);
}

void AppendHexWidth(std::string& out, std::uint64_t value, int width) {
    char buffer[16];
    char* end = buffer + sizeof buffer;
    const char* first = HexDigits(end, value);
    const auto length = static_cast<std::size_t>(end - first);
    Pad(out, length, width, ' ');
    out.append(first, length);
}

void AppendHexByte(std::string& out, unsigned char value) {
    const char digits[2] = {kHexDigits[value >> 4], kHexDigits[value & 0xF]};
    out.append(digits, 2);
}

void AppendDec(std::string& out, std::int64_t value, int width) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const char* first = buffer;
    auto length = static_cast<std::size_t>(result.ptr - buffer);
    // to_chars wrote the minus sign, so it is put out first and taken off the digits, and width
    // loses one place for it: -5 at width 4 gives "-", two zeros and "5", that is "-005".
    if (value < 0) {
        out += '-';
        ++first;
        --length;
        --width;
    }
    Pad(out, length, width, '0');
    out.append(first, length);
}

void AppendDecWidth(std::string& out, std::int64_t value, int width) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<std::size_t>(result.ptr - buffer);
    Pad(out, length, width, ' ');
    out.append(buffer, length);
}

namespace {

// Room for any double in fixed notation (309 integer digits) plus the decimals.
constexpr std::size_t kFixedBuffer = 400;

std::size_t Fixed(char (&buffer)[kFixedBuffer], double value, int precision) {
    const auto result =
        std::to_chars(buffer, buffer + kFixedBuffer, value, std::chars_format::fixed, precision);
    return static_cast<std::size_t>(result.ptr - buffer);
}

} // namespace

void AppendFixed(std::string& out, double value, int precision, int width) {
    char buffer[kFixedBuffer];
    const std::size_t length = Fixed(buffer, value, precision);
    Pad(out, length, width, ' ');
    out.append(buffer, length);
}

void AppendFixedZero(std::string& out, double value, int precision, int width) {
    char buffer[kFixedBuffer];
    const std::size_t length = Fixed(buffer, value, precision);
    if (!std::isfinite(value)) {
        // printf pads inf and nan with blanks even under the zero flag.
        Pad(out, length, width, ' ');
        out.append(buffer, length);
        return;
    }
    std::size_t skip = 0;
    // Pad measures a length that includes the sign, so the total stays at width: -1.5 at precision
    // 2 and width 6 is "-1.50" (5 characters), which gets one zero after the sign, "-01.50".
    if (buffer[0] == '-') {
        out += '-';
        skip = 1;
    }
    Pad(out, length, width, '0');
    out.append(buffer + skip, length - skip);
}

} // namespace monitor::linefmt
