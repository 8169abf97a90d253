/*
 * Views and edits the saved "name@HEX" entries in a settings list held by reference; reads and
 * writes go straight to that list through CTctFreeEntry, so every change is in the settings at
 * once.
 */
#include "sending/TctFreeEntryList.h"

#include "sending/TctFreeEntry.h"

namespace sending {

CTctFreeEntryList::CTctFreeEntryList(CStringArray& entries) : m_entries(entries) {}

std::vector<std::string> CTctFreeEntryList::Names() const {
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const std::string& entry : m_entries)
        names.push_back(CTctFreeEntry::Name(entry));
    return names;
}

std::string CTctFreeEntryList::Name(std::size_t index) const {
    // An index past the end gives an empty name rather than failing.
    return index < m_entries.size() ? CTctFreeEntry::Name(m_entries[index]) : std::string();
}

std::vector<BYTE> CTctFreeEntryList::Bytes(std::size_t index) const {
    return index < m_entries.size() ? CTctFreeEntry::Bytes(m_entries[index]) : std::vector<BYTE>();
}

std::size_t CTctFreeEntryList::Add(const std::string& name, const std::vector<BYTE>& bytes) {
    m_entries.push_back(CTctFreeEntry::Format(name, bytes.data(), bytes.size()));
    // Appended at the end, so the new index is the old size.
    return m_entries.size() - 1;
}

bool CTctFreeEntryList::Replace(std::size_t index, const std::vector<BYTE>& bytes) {
    if (index >= m_entries.size())
        return false;
    // The name is read back from the old entry before the entry is overwritten.
    m_entries[index] = CTctFreeEntry::Format(Name(index), bytes.data(), bytes.size());
    return true;
}

bool CTctFreeEntryList::Remove(std::size_t index) {
    // CanDelete keeps at least one entry in the list.
    if (index >= m_entries.size() || !CanDelete())
        return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

} // namespace sending
