#pragma once

#include <string>
#include <string_view>
#include <vector>

// The named references the reader understands, each standing for one character. The order
// of the entries is the lookup order used by decoding and encoding. Numeric character
// references and any name not in the table are not references for this table and pass
// through unchanged. A table is a plain value; copies are independent.
class CXmlEntityTable {
public:
    struct Entry {
        char m_character;
        std::string m_reference; // including '&' and ';', e.g. "&amp;"
    };

    // The five standard references: &amp; &quot; &apos; &lt; &gt; (in that order).
    CXmlEntityTable();

    const std::vector<Entry>& GetEntries() const { return m_entries; }

    // Scans left to right; where a reference of the table starts (compared byte for byte,
    // first matching entry wins) its character is written and the scan continues after
    // the reference. Every other byte is copied.
    std::string Decode(std::string_view text) const;

    // Writes every character that has an entry as that entry's reference.
    void EncodeInto(std::string_view text, std::string& out) const;

private:
    std::vector<Entry> m_entries;
    std::string m_characters;      // every entry's character
    std::string m_referenceStarts; // the first byte of every reference
};
