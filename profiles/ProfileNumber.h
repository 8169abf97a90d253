#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CXmlNode;

// How the profile file writes its numbers.
//
// Integers: optional sign, then "0x"/"0X" for hexadecimal, a leading 0 for octal, decimal
// otherwise; reading stops at the first character that does not fit and the rest is
// ignored, so "0x07", "7" and "07" are 7 and "08" is 0. Text without a number reads as 0.
// The result is the low 32 bits of what was read, so "0xFFFFFFFF" is every bit set.
//
// Reals: decimal, read in single precision (as the file's numbers are meant) and widened.
namespace profilenumber {

std::int32_t ReadInteger(std::string_view text);
double ReadReal(std::string_view text);

// The attribute `name` of `node` read as an integer, or nothing when the node lacks it.
std::optional<std::int32_t> IntegerAttribute(const CXmlNode& node, std::string_view name);
// The same with a default for an absent attribute.
std::int32_t IntegerAttribute(const CXmlNode& node, std::string_view name, std::int32_t fallback);
// The attribute's text, empty when absent.
std::string TextAttribute(const CXmlNode& node, std::string_view name);

} // namespace profilenumber
