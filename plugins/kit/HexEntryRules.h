#pragma once

#include "plugins/kit/pluginkit_export.h"

#include "linkwell/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sending {

// The number base of a hex entry field, fixed when the field is made.
enum class ENumberBase { Hexadecimal, Decimal };

// One change the user asks of a hex entry field's text: the characters from `start` to
// `end` (a selection, or one character for Backspace and Delete, or nothing) are replaced
// by `inserted` (a typed character, pasted text, or nothing).
struct SHexEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string inserted;
};

// The rules of the numeric edit field of the sending dialogs and the plug-ins, free of any
// toolkit: reading and writing its value, filtering what is typed or pasted, and
// "Con&vert". Stateless.
class PLUGINKIT_EXPORT CHexEntryRules {
public:
    // Hexadecimal: after an optional leading "0x", the hexadecimal digits at the start;
    // decimal: the decimal digits at the start. Text that does not start with a number
    // gives 0; a number above 32 bits gives 0xFFFFFFFF.
    static DWORD Value(std::string_view text, ENumberBase base);
    // "%x" (lower case, no prefix) or "%u".
    static std::string Format(DWORD value, ENumberBase base);

    // The text after `edit`, or nothing when the edit is refused. Accepted characters are
    // 0-9 and A-F (a-f become upper case) and an "x" that ends up as the second character
    // after a leading "0"; an edit that would remove the "0" of a leading "0x" is refused,
    // and so is a text longer than `maxLength` (0: no limit).
    static std::optional<std::string> Apply(std::string_view text, const SHexEdit& edit,
                                            std::size_t maxLength);

    // "Con&vert": the value in the other base, a decimal field showing "0x" and upper-case
    // hexadecimal digits. Nothing while the text is empty or only "0x" (the command is
    // disabled then).
    static std::optional<std::string> Convert(std::string_view text, ENumberBase base);
    static bool CanConvert(std::string_view text);
};

} // namespace sending
