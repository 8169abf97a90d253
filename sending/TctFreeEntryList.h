#pragma once

#include "linkwell/Types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sending {

// The saved frames of the free command editor, kept in the settings list it is given
// (CSettingsStore::m_TCTFree), which the settings store writes at the program's end.
// Entries are "name@HEXBYTES" (CTctFreeEntry). Does not own the list; the list must outlive
// this object. Not synchronised: the user-interface thread.
class CTctFreeEntryList {
public:
    explicit CTctFreeEntryList(CStringArray& entries);

    std::size_t Size() const { return m_entries.size(); }
    // The names as the saved list shows them, in order.
    std::vector<std::string> Names() const;
    std::string Name(std::size_t index) const;
    std::vector<BYTE> Bytes(std::size_t index) const;

    // Appends a new entry; returns its index.
    std::size_t Add(const std::string& name, const std::vector<BYTE>& bytes);
    // "&Save": the entry keeps its name and gets the bytes. False for a bad index.
    bool Replace(std::size_t index, const std::vector<BYTE>& bytes);
    // "&Delete": refused (false) for the last remaining entry and for a bad index.
    bool Remove(std::size_t index);

    // "&Delete" is offered while two or more entries exist.
    bool CanDelete() const { return m_entries.size() >= 2; }
    // "&Save" needs an entry to replace.
    bool CanSave() const { return !m_entries.empty(); }

private:
    CStringArray& m_entries;
};

} // namespace sending
