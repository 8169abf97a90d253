/*
 * Turns the hex text of a filter cell or file into a 32-bit value (or marks it empty or invalid),
 * and normalises what a user types into a cell before it is stored.
 */
#include "monitor/HexText.h"

namespace monitor {

HexText ParseHexText(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Only a bare "0x" or nothing at all counts as Empty; a lone "0" has no prefix and parses as
    // Value 0.
    if (text.empty())
        return {};
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return {HexTextKind::Invalid, 0};
        // The range is checked after each digit, so the nine-digit "100000000" is refused at its
        // last digit.
        value = value * 16 + digit;
        // Criteria are 32-bit; a longer value would silently match its low bits only.
        if (value > 0xFFFFFFFFu)
            return {HexTextKind::Invalid, 0};
    }
    return {HexTextKind::Value, static_cast<DWORD>(value)};
}

std::string NormaliseTypedHex(std::string_view typed) {
    std::string text;
    text.reserve(typed.size() + 2);
    for (char c : typed)
        if (c != ' ')
            text.push_back(c);
    if (!text.empty() && text.find("0x") == std::string::npos)
        text.insert(0, "0x");
    return text;
}

} // namespace monitor
