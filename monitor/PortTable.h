#pragma once

#include "monitor/PortEntry.h"

#include "linkwell/Types.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace monitor {

// The ports offered in the port combo, in the order the library lists them, each with the
// USB module identifier and the detected module kind that the combo text shows after the
// port ("/dev/ttyUSB7 - FT4ABC12A - Transceiver"). A refresh keeps what is known about ports
// that are still there and drops ports that are gone. Ports the user typed (a pseudo-terminal,
// a symbolic link the library's listing cannot see) stay in the table for the view's life.
//
// Threads: the user-interface thread. Plain data, no I/O.
class CPortTable {
public:
    static constexpr const char* ADDITION_SEPARATOR = " - ";

    // Finds the port of a USB module from its identifier; nothing when it has none.
    using FtdiPortLookup = std::function<std::optional<std::string>(const std::string& usbId)>;

    // Rebuilds the table from the listed `ports` (plus the typed ones): records of ports
    // listed again keep their identifier and module word, new ports come with empty texts,
    // records of ports no longer listed are removed. Then every identifier of `usbIds` whose
    // lookup yields a port in the table becomes that record's m_usbId.
    void Refresh(const CStringArray& ports, const CStringArray& usbIds,
                 const FtdiPortLookup& findPort);

    // Adds a port the user typed (not cut: pass the bare path). Returns its index. An empty
    // name is not added (returns nothing).
    std::optional<std::size_t> RememberTypedPort(const std::string& port);

    // The port followed by " - " and the identifier and " - " and the module word, each
    // only when not empty.
    static std::string ComboText(const PortEntry& entry);
    std::vector<std::string> ComboTexts() const;

    // The first entry whose combo text begins with `stored`, else the entry of the port that
    // `stored` names (its text up to the first " - "), else the first entry; nothing when the
    // table is empty.
    std::optional<std::size_t> SelectionFor(const std::string& stored) const;

    std::optional<std::size_t> IndexOf(const std::string& port) const;
    const std::vector<PortEntry>& Entries() const { return m_entries; }
    PortEntry& Entry(std::size_t index) { return m_entries.at(index); }
    std::size_t Size() const { return m_entries.size(); }

private:
    std::vector<PortEntry> m_entries;
    std::vector<std::string> m_typed;
};

} // namespace monitor
