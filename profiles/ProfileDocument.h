#pragma once

#include "profiles/EnumValue.h"
#include "profiles/LinearValue.h"

#include "xml/XmlNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The profile description file and the profile selected from it.
//
// The file ("profiles.xml") lists equipment profiles in three levels, org / func / type,
// below a root element of any name; `manufacturer` elements name the manufacturer
// identifiers of teach-in telegrams. Each `type` is one profile; its `data` elements say
// where a field sits in the four data bytes, and their `linear` and `enum` elements how the
// field is shown: as a trend gauge (CLinearValue) or as a state text (CEnumValue). Numbers
// are read as profilenumber describes; a missing org, func, type or manufacturer number
// matches no number.
//
// The document is the parsed file's root node. It also holds the gauges and state texts of
// the selected profile, in document order; they change only through SelectProfile and
// ClearProfile, while DecodeData only feeds them.
//
// Operations return non-zero for success and 0 for failure, as everywhere in the program.
//
// Thread affinity: one thread at a time (the viewer's window thread); nothing locks.
class CProfileDocument : public CXmlNode {
public:
    // The four data bytes of a 4BS telegram: DB3 (first on air) to DB0.
    using DataBytes = std::array<std::uint8_t, 4>;

    CProfileDocument() = default;
    ~CProfileDocument() override;

    // Reads and parses the file at `path`, replacing the whole tree. The selected profile
    // belongs to the old tree and is cleared first. Failure: `parseFailed` false when the
    // file is missing, unreadable or larger than kMaxXmlFileSize (1,048,576 bytes), true when
    // it was read but does not parse.
    int LoadFile(const std::string& path, bool& parseFailed);

    // Forgets the selected profile and destroys its values. Always succeeds.
    int ClearProfile();

    // Name and value text (as written) of every org; the lists are emptied first.
    int ListOrgs(std::vector<std::string>& names, std::vector<std::string>& values) const;
    // The same for the funcs of the first org whose value text is `orgValueText`; failure,
    // lists untouched, when there is none.
    int ListFuncs(const std::string& orgValueText, std::vector<std::string>& names,
                  std::vector<std::string>& values) const;
    // The same for the types of a func of an org.
    int ListTypes(const std::string& orgValueText, const std::string& funcValueText,
                  std::vector<std::string>& names, std::vector<std::string>& values) const;

    // The names of a profile, written only when all three levels are found (first match
    // by number at each level). Returns whether they were.
    int GetProfileNames(std::int32_t org, std::int32_t func, std::int32_t type,
                        std::string& orgName, std::string& funcName, std::string& typeName) const;
    // The name of the first manufacturer with that identifier; `name` untouched otherwise.
    int GetManufacturerName(std::int32_t id, std::string& name) const;

    // Selects a profile and builds its gauges and state texts. Not found: failure, and the
    // previous selection, its values and the outputs stay as they were. Either name output
    // may be null.
    int SelectProfile(std::int32_t org, std::int32_t func, std::int32_t type,
                      std::string* funcName = nullptr, std::string* typeName = nullptr);

    // Decodes the data bytes with the selected profile: each gauge gets one value, each
    // state text is replaced. Without a selection nothing changes. Always succeeds.
    int DecodeData(const DataBytes& bytes);

    bool HasProfile() const { return m_profile != nullptr; }
    const CXmlNode* SelectedProfile() const { return m_profile; }
    const std::vector<std::unique_ptr<CLinearValue>>& LinearValues() const {
        return m_linearValues;
    }
    const std::vector<std::unique_ptr<CEnumValue>>& EnumValues() const { return m_enumValues; }

private:
    const CXmlNode* FindProfile(std::int32_t org, std::int32_t func, std::int32_t type,
                                const CXmlNode** funcNode) const;

    const CXmlNode* m_profile = nullptr; // a `type` element of this tree, not owned
    std::vector<std::unique_ptr<CLinearValue>> m_linearValues;
    std::vector<std::unique_ptr<CEnumValue>> m_enumValues;
};
