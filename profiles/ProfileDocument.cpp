/*
 * Answers lookups in a loaded profile tree and decodes data bytes for the selected profile. The
 * document itself is the tree's root and holds org elements, with func and type below them, and
 * manufacturer elements. Lookups by number compare integer attributes, while the list queries
 * match the written text of the value attribute. SelectProfile builds one CLinearValue per linear
 * element and one CEnumValue per enum element, walking the data elements in order. DecodeData
 * walks the same elements in the same order, so both walks stay paired by position.
 */
#include "profiles/ProfileDocument.h"

#include "profiles/ProfileNumber.h"

#include "xml/XmlParser.h"

#include <optional>
#include <string_view>

using profilenumber::IntegerAttribute;
using profilenumber::TextAttribute;

namespace {

// The first child named `name` whose `value` (or `key`) attribute reads as `number`; an
// element without that attribute matches nothing.
const CXmlNode* FindByNumber(const CXmlNode& parent, std::string_view name, std::int32_t number,
                             std::string_view key = "value") {
    for (const CXmlNode* child : parent.FindChildren(name)) {
        if (IntegerAttribute(*child, key) == std::optional<std::int32_t>(number))
            return child;
    }
    return nullptr;
}

// The first child named `name` whose `value` attribute is written exactly `text`.
const CXmlNode* FindByValueText(const CXmlNode& parent, std::string_view name,
                                const std::string& text) {
    for (const CXmlNode* child : parent.FindChildren(name)) {
        // The match is on written text, so two spellings of one number do not match each other.
        if (child->AttributeValue("value") == std::optional<std::string>(text))
            return child;
    }
    return nullptr;
}

// Both outputs are cleared, then filled in document order; index i of names and of values belongs
// to the same child, and no children leave both empty.
void ListChildren(const CXmlNode& parent, std::string_view name, std::vector<std::string>& names,
                  std::vector<std::string>& values) {
    names.clear();
    values.clear();
    for (const CXmlNode* child : parent.FindChildren(name)) {
        names.push_back(TextAttribute(*child, "name"));
        values.push_back(TextAttribute(*child, "value"));
    }
}

// A field's bits for one linear or enum element: shifted right (modulo 32), then masked.
std::uint32_t RawOf(const CXmlNode& element, std::uint32_t field) {
    // A missing mask reads as -1, all bits set, which passes the shifted field unchanged. Example:
    // field 0x1234, shift 4 and mask 0xFF give 0x23.
    const auto mask = static_cast<std::uint32_t>(IntegerAttribute(element, "mask", -1));
    const auto shift = static_cast<std::uint32_t>(IntegerAttribute(element, "shift", 0)) % 32U;
    return (field >> shift) & mask;
}

// The field of a `data` element: `size` bytes from DB`idx` towards DB0, most significant
// first; bytes past DB0, and every byte of an `idx` outside 0..3, read as 0.
std::uint32_t FieldOf(const CXmlNode& data, const CProfileDocument::DataBytes& bytes) {
    const std::int32_t idx = IntegerAttribute(data, "idx", 0);
    std::int32_t size = IntegerAttribute(data, "size", 1);
    // Sizes outside 1 to 4 fall back to one byte.
    if (size < 1 || size > 4)
        size = 1;
    std::uint32_t field = 0;
    // Example: idx 2, size 2 reads DB2 then DB1, that is bytes[1] then bytes[2], giving bytes[1]
    // << 8 | bytes[2]; idx 1, size 3 reads DB1, DB0 and then a zero.
    for (std::int32_t i = 0; i < size; ++i) {
        const std::int32_t db = idx - i;
        const bool inside = idx >= 0 && idx <= 3 && db >= 0;
        // DB3 is the first of the four bytes, DB0 the last.
        const std::uint32_t byte = inside ? bytes[static_cast<std::size_t>(3 - db)] : 0U;
        field = (field << 8) | byte;
    }
    return field;
}

} // namespace

CProfileDocument::~CProfileDocument() = default;

int CProfileDocument::LoadFile(const std::string& path, bool& parseFailed) {
    // The selection points into the tree that is about to go.
    ClearProfile();
    // The return value and parseFailed come from ParseXmlFile unchanged.
    return ParseXmlFile(*this, path, parseFailed);
}

// Always returns 1; a document without a selection is valid, and DecodeData then does nothing.
int CProfileDocument::ClearProfile() {
    m_profile = nullptr;
    m_linearValues.clear();
    m_enumValues.clear();
    return 1;
}

int CProfileDocument::ListOrgs(std::vector<std::string>& names,
                               std::vector<std::string>& values) const {
    ListChildren(*this, "org", names, values);
    return 1;
}

int CProfileDocument::ListFuncs(const std::string& orgValueText, std::vector<std::string>& names,
                                std::vector<std::string>& values) const {
    // When no org has that value text, 0 is returned and the outputs keep their old contents.
    const CXmlNode* org = FindByValueText(*this, "org", orgValueText);
    if (!org)
        return 0;
    ListChildren(*org, "func", names, values);
    return 1;
}

int CProfileDocument::ListTypes(const std::string& orgValueText, const std::string& funcValueText,
                                std::vector<std::string>& names,
                                std::vector<std::string>& values) const {
    const CXmlNode* org = FindByValueText(*this, "org", orgValueText);
    if (!org)
        return 0;
    const CXmlNode* func = FindByValueText(*org, "func", funcValueText);
    if (!func)
        return 0;
    ListChildren(*func, "type", names, values);
    return 1;
}

// Walks org, func and type by number. funcNode receives the func found even when the type is
// missing, or nullptr when the org or the func is missing.
const CXmlNode* CProfileDocument::FindProfile(std::int32_t org, std::int32_t func,
                                              std::int32_t type, const CXmlNode** funcNode) const {
    const CXmlNode* orgNode = FindByNumber(*this, "org", org);
    const CXmlNode* funcFound = orgNode ? FindByNumber(*orgNode, "func", func) : nullptr;
    const CXmlNode* typeNode = funcFound ? FindByNumber(*funcFound, "type", type) : nullptr;
    if (funcNode)
        *funcNode = funcFound;
    return typeNode;
}

int CProfileDocument::GetProfileNames(std::int32_t org, std::int32_t func, std::int32_t type,
                                      std::string& orgName, std::string& funcName,
                                      std::string& typeName) const {
    const CXmlNode* funcNode = nullptr;
    const CXmlNode* typeNode = FindProfile(org, func, type, &funcNode);
    if (!typeNode)
        return 0;
    // funcNode is always set when typeNode is found, and its parent is the org.
    orgName = TextAttribute(*funcNode->GetParent(), "name");
    funcName = TextAttribute(*funcNode, "name");
    typeName = TextAttribute(*typeNode, "name");
    return 1;
}

int CProfileDocument::GetManufacturerName(std::int32_t id, std::string& name) const {
    const CXmlNode* manufacturer = FindByNumber(*this, "manufacturer", id, "id");
    if (!manufacturer)
        return 0;
    name = TextAttribute(*manufacturer, "name");
    return 1;
}

// On a miss nothing changes: the names, the old selection and its values stay. On a hit the names
// are written before the old selection is cleared.
int CProfileDocument::SelectProfile(std::int32_t org, std::int32_t func, std::int32_t type,
                                    std::string* funcName, std::string* typeName) {
    const CXmlNode* funcNode = nullptr;
    const CXmlNode* typeNode = FindProfile(org, func, type, &funcNode);
    if (!typeNode)
        return 0;
    if (funcName)
        *funcName = TextAttribute(*funcNode, "name");
    if (typeName)
        *typeName = TextAttribute(*typeNode, "name");

    ClearProfile();
    m_profile = typeNode;
    for (const CXmlNode* data : typeNode->FindChildren("data")) {
        const std::string name = TextAttribute(*data, "name");
        for (const CXmlNode* linear : data->FindChildren("linear")) {
            const std::int32_t rawMinimum = IntegerAttribute(*linear, "min", 0);
            const std::int32_t rawMaximum = IntegerAttribute(*linear, "max", 0);
            // Without a range the gauge shows the raw scale itself.
            double scaledMinimum = rawMinimum;
            double scaledMaximum = rawMaximum;
            // A range child supplies both scaled bounds from its min and max texts.
            if (const CXmlNode* range = linear->FindChild("range")) {
                scaledMinimum = profilenumber::ReadReal(TextAttribute(*range, "min"));
                scaledMaximum = profilenumber::ReadReal(TextAttribute(*range, "max"));
            }
            m_linearValues.push_back(
                std::make_unique<CLinearValue>(name, TextAttribute(*linear, "units"), rawMinimum,
                                               rawMaximum, scaledMinimum, scaledMaximum));
        }
        for (const CXmlNode* enumeration : data->FindChildren("enum"))
            m_enumValues.push_back(
                std::make_unique<CEnumValue>(TextAttribute(*enumeration, "name")));
    }
    return 1;
}

int CProfileDocument::DecodeData(const DataBytes& bytes) {
    if (!m_profile)
        return 1;
    // Running indices pair each linear and enum element with the value SelectProfile built for it
    // in the same walk; the size checks keep the indices within the vectors.
    std::size_t linearIndex = 0;
    std::size_t enumIndex = 0;
    for (const CXmlNode* data : m_profile->FindChildren("data")) {
        const std::uint32_t field = FieldOf(*data, bytes);
        for (const CXmlNode* linear : data->FindChildren("linear")) {
            if (linearIndex < m_linearValues.size())
                m_linearValues[linearIndex]->AddRaw(RawOf(*linear, field));
            ++linearIndex;
        }
        for (const CXmlNode* enumeration : data->FindChildren("enum")) {
            const std::uint32_t raw = RawOf(*enumeration, field);
            // Every matching test appends text, by range and by value alike. No match leaves the
            // text empty, which also replaces the previous state.
            std::string text;
            for (const CXmlNode* item : enumeration->FindChildren("item")) {
                // An item with neither min nor max gets the range 5 to 0, which no raw value falls
                // in, so such an item matches only by value.
                const auto minimum = static_cast<std::uint32_t>(IntegerAttribute(*item, "min", 5));
                const auto maximum = static_cast<std::uint32_t>(IntegerAttribute(*item, "max", 0));
                if (minimum <= raw && raw <= maximum)
                    text += item->CollectText();
                const std::optional<std::int32_t> value = IntegerAttribute(*item, "value");
                // The value is compared as its unsigned 32-bit pattern, so -1 matches raw
                // 0xFFFFFFFF.
                if (value && static_cast<std::uint32_t>(*value) == raw)
                    text += item->CollectText();
            }
            if (enumIndex < m_enumValues.size())
                m_enumValues[enumIndex]->SetValue(std::move(text));
            ++enumIndex;
        }
    }
    return 1;
}
