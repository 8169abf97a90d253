/*
 * Converts between characters and named references using a five-entry table. The constructor
 * gathers each entry's character and each reference's first byte into search sets. Decode jumps
 * from one possible reference start to the next, and EncodeInto jumps from one special character
 * to the next.
 */
#include "xml/XmlEntityTable.h"

CXmlEntityTable::CXmlEntityTable()
    : m_entries{{'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}} {
    for (const Entry& entry : m_entries) {
        m_characters += entry.m_character;
        // Skips empty references, which could never match and have no first byte.
        if (!entry.m_reference.empty())
            m_referenceStarts += entry.m_reference.front();
    }
}

std::string CXmlEntityTable::Decode(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Example: "a&lt;b" gives "a<b", while "&x;" matches no entry, so its '&' is copied and
        // the scan resumes at 'x'.
        const std::size_t candidate = text.find_first_of(m_referenceStarts, pos);
        if (candidate == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, candidate - pos));
        const Entry* found = nullptr;
        for (const Entry& entry : m_entries) {
            if (!entry.m_reference.empty() &&
                text.substr(candidate).starts_with(entry.m_reference)) {
                found = &entry;
                break;
            }
        }
        if (found) {
            out += found->m_character;
            pos = candidate + found->m_reference.size();
        } else {
            out += text[candidate];
            pos = candidate + 1;
        }
    }
    return out;
}

// Appends to `out` without clearing it; "a<b" adds "a&lt;b".
void CXmlEntityTable::EncodeInto(std::string_view text, std::string& out) const {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t special = text.find_first_of(m_characters, pos);
        if (special == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, special - pos));
        for (const Entry& entry : m_entries) {
            if (entry.m_character == text[special]) {
                out += entry.m_reference;
                break;
            }
        }
        pos = special + 1;
    }
}
