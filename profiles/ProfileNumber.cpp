/*
 * Reads the profile file's numbers and attributes. Text is copied into a terminated string, parsed
 * by the C library and cut to 32 bits. The attribute helpers look the attribute up on the node and
 * hand its text to these readers.
 */
#include "profiles/ProfileNumber.h"

#include "xml/XmlNode.h"

#include <cstdlib>

namespace profilenumber {

std::int32_t ReadInteger(std::string_view text) {
    // strtoll needs a terminated string; base 0 is exactly the detection wanted.
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 0);
    // Going through uint32_t keeps the low 32 bits, so "0x1FFFFFFFF" reads as 0x1FFFFFFFF, becomes
    // 0xFFFFFFFF and ends as -1 in the int32_t.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

double ReadReal(std::string_view text) {
    const std::string copy(text);
    // strtof rounds to single precision before widening, so "0.1" comes back as the float nearest
    // 0.1, not the double nearest it.
    return static_cast<double>(std::strtof(copy.c_str(), nullptr));
}

std::optional<std::int32_t> IntegerAttribute(const CXmlNode& node, std::string_view name) {
    const CXmlAttribute* attribute = node.FindAttribute(name);
    if (!attribute)
        return std::nullopt;
    return ReadInteger(attribute->GetValue());
}

std::int32_t IntegerAttribute(const CXmlNode& node, std::string_view name, std::int32_t fallback) {
    return IntegerAttribute(node, name).value_or(fallback);
}

std::string TextAttribute(const CXmlNode& node, std::string_view name) {
    const CXmlAttribute* attribute = node.FindAttribute(name);
    return attribute ? attribute->GetValue() : std::string();
}

} // namespace profilenumber
