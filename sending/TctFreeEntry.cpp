/*
 * Converts one saved frame between its name-and-bytes form and the "name@HEX" text kept in the
 * settings; Format writes upper-case pairs that Bytes reads back, and the "@" check keeps a name
 * from splitting the entry.
 */
#include "sending/TctFreeEntry.h"

#include <cstdio>

namespace sending {

namespace {

// Value of one hexadecimal digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string CTctFreeEntry::Format(std::string_view name, const BYTE* bytes, std::size_t count) {
    std::string entry(name);
    entry += '@';
    char pair[3];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        entry += pair;
    }
    return entry;
}

std::string CTctFreeEntry::Name(std::string_view entry) {
    return std::string(entry.substr(0, entry.find('@')));
}

std::vector<BYTE> CTctFreeEntry::Bytes(std::string_view entry) {
    const std::size_t at = entry.find('@');
    if (at == std::string_view::npos)
        return {};
    std::string digits;
    // Blanks and "#" are dropped before pairing: "A5 5A#0" leaves "A55A0", read as A5, 5A and 00.
    for (char c : entry.substr(at + 1))
        if (c != ' ' && c != '#')
            digits += c;
    std::vector<BYTE> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        if (i + 1 == digits.size()) {
            // A lone last digit becomes a byte on its own; a non-digit there gives 0xFF.
            bytes.push_back(high < 0 ? BYTE{0xFF} : static_cast<BYTE>(high));
            break;
        }
        const int low = HexDigit(digits[i + 1]);
        bytes.push_back(high < 0 || low < 0 ? BYTE{0xFF} : static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

bool CTctFreeEntry::IsStorableName(std::string_view name) {
    return name.find('@') == std::string_view::npos;
}

} // namespace sending
