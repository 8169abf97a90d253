/*
 * Applies the field's rules to plain strings. Value parses the leading digits in a base, Format
 * and Convert print a value, and Apply builds the text an edit would give and checks it. Apply
 * works in three steps: it refuses edits that touch the leading "0" of a prefix, filters and
 * upper-cases the inserted characters, and then splices them in and checks the length and the
 * place of every "x".
 */
#include "plugins/kit/HexEntryRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace sending {

namespace {

// Returns -1 for anything that is not a digit of the base: decimal rejects every letter, while
// hexadecimal takes both cases.
int DigitValue(char c, ENumberBase base) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == ENumberBase::Decimal)
        return -1;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool HasHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

} // namespace

DWORD CHexEntryRules::Value(std::string_view text, ENumberBase base) {
    if (base == ENumberBase::Hexadecimal && HasHexPrefix(text))
        text.remove_prefix(2);
    // A 64-bit accumulator holds one more digit without wrapping, so the check after each digit
    // can clamp; for example, hexadecimal "100000000" reaches 0x100000000 and gives 0xFFFFFFFF.
    const std::uint64_t radix = base == ENumberBase::Hexadecimal ? 16 : 10;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = DigitValue(c, base);
        // Parsing stops at the first non-digit, so hexadecimal "1G2" reads as 1.
        if (digit < 0)
            break;
        value = value * radix + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<DWORD>(value);
}

std::string CHexEntryRules::Format(DWORD value, ENumberBase base) {
    char text[16];
    std::snprintf(text, sizeof text, base == ENumberBase::Hexadecimal ? "%x" : "%u", value);
    return text;
}

std::optional<std::string> CHexEntryRules::Apply(std::string_view text, const SHexEdit& edit,
                                                 std::size_t maxLength) {
    // Positions past the end are clamped and an end before start counts as start, so the splice
    // below never reads past the text.
    const std::size_t start = std::min(edit.start, text.size());
    const std::size_t end = std::min(std::max(edit.end, start), text.size());
    const bool hadPrefix = HasHexPrefix(text);
    // The "0" of the prefix may be neither removed nor pushed away from the front.
    if (hadPrefix && start == 0 && (end > 0 || !edit.inserted.empty()))
        return std::nullopt;

    std::string inserted;
    inserted.reserve(edit.inserted.size());
    for (char c : edit.inserted) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == 'x')
            inserted += c;
        else if (c >= 'a' && c <= 'f')
            inserted += static_cast<char>(c - 'a' + 'A');
        else
            return std::nullopt;
    }

    std::string result;
    result.reserve(text.size() - (end - start) + inserted.size());
    result.append(text.substr(0, start));
    result.append(inserted);
    result.append(text.substr(end));
    // The limit refuses only a result that is both too long and longer than before. A field
    // already holding a longer text set by the program can therefore still be shortened or edited
    // in place.
    if (maxLength != 0 && result.size() > maxLength && result.size() > text.size())
        return std::nullopt;

    // An "x" stands only as the second character, after a leading "0". One already there
    // may stay (a field may have been given such a text), but no new one may appear
    // elsewhere.
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (result[i] != 'x')
            continue;
        const bool inPlace = i == 1 && result[0] == '0';
        if (!inPlace)
            return std::nullopt;
    }
    return result;
}

bool CHexEntryRules::CanConvert(std::string_view text) {
    return !text.empty() && text != "0x" && text != "0X";
}

std::optional<std::string> CHexEntryRules::Convert(std::string_view text, ENumberBase base) {
    if (!CanConvert(text))
        return std::nullopt;
    // For example, hexadecimal "0xFF" reads 255 and gives "255", and decimal "255" gives "0xFF".
    const DWORD value = Value(text, base);
    char converted[16];
    if (base == ENumberBase::Hexadecimal)
        std::snprintf(converted, sizeof converted, "%u", value);
    else
        std::snprintf(converted, sizeof converted, "0x%X", value);
    return std::string(converted);
}

} // namespace sending
