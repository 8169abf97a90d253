#pragma once
// Reading the hexadecimal texts that the user types into filter cells and that filter files
// hold.

#include "linkwell/Types.h"

#include <string>
#include <string_view>

namespace monitor {

enum class HexTextKind {
    Empty,   // nothing after the optional "0x": the criterion is switched off
    Value,   // a number that fits in 32 bits
    Invalid, // a character that is no hex digit, or a number above 32 bits
};

struct HexText {
    HexTextKind kind = HexTextKind::Empty;
    DWORD value = 0;
};

// A leading "0x" or "0X" is skipped; every remaining character must be 0-9, A-F or a-f.
HexText ParseHexText(std::string_view text);

// How a typed cell text is stored: every blank removed, and "0x" put in front of a
// non-empty text that holds no "0x" anywhere.
std::string NormaliseTypedHex(std::string_view typed);

} // namespace monitor
