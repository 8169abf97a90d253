/*
 * Keeps the port combo's entries in step with the port listing, typed ports and USB module
 * identifiers. Refresh marks every listed or typed port as seen and appends the ones it does not
 * know yet. It then drops the unseen entries and finally attaches module identifiers through the
 * lookup. ComboText joins a port with its non-empty additions. SelectionFor maps a saved combo
 * text back to an index, falling back on the bare port name.
 */
#include "monitor/PortTable.h"

#include <algorithm>

namespace monitor {

void CPortTable::Refresh(const CStringArray& ports, const CStringArray& usbIds,
                         const FtdiPortLookup& findPort) {
    // The flags are reset first, so after marking only ports listed in this refresh or typed
    // earlier survive the erase below.
    for (PortEntry& entry : m_entries)
        entry.m_bSeen = false;
    // A known port keeps its place and its identifier and module word. An unknown one is appended,
    // so new ports end up after the existing ones.
    const auto markSeen = [this](const std::string& name) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&name](const PortEntry& e) { return e.m_port == name; });
        if (it != m_entries.end()) {
            it->m_bSeen = true;
            return;
        }
        PortEntry entry;
        entry.m_port = name;
        entry.m_bSeen = true;
        m_entries.push_back(std::move(entry));
    };
    for (const std::string& name : ports)
        markSeen(name);
    // Typed ports are not in the library's listing; they go after the listed ones.
    for (const std::string& name : m_typed)
        markSeen(name);
    std::erase_if(m_entries, [](const PortEntry& e) { return !e.m_bSeen; });

    // Without a lookup the identifiers are ignored and entries keep whatever m_usbId they already
    // had.
    if (!findPort)
        return;
    for (const std::string& id : usbIds) {
        const std::optional<std::string> port = findPort(id);
        if (!port)
            continue;
        // An identifier is never cleared here, only overwritten, and modules whose port is not in
        // the table are skipped.
        if (const auto index = IndexOf(*port))
            m_entries[*index].m_usbId = id;
    }
}

std::optional<std::size_t> CPortTable::RememberTypedPort(const std::string& port) {
    if (port.empty())
        return std::nullopt;
    // A path is remembered once however often it is typed. Remembered paths are re-added by every
    // later Refresh.
    if (std::find(m_typed.begin(), m_typed.end(), port) == m_typed.end())
        m_typed.push_back(port);
    if (const auto index = IndexOf(port))
        return index;
    PortEntry entry;
    entry.m_port = port;
    entry.m_bSeen = true;
    m_entries.push_back(std::move(entry));
    return m_entries.size() - 1;
}

// Empty additions are skipped along with their separator: with the port "/dev/ttyUSB7", the
// identifier "FT4ABC12A" and no module word, the result is "/dev/ttyUSB7 - FT4ABC12A".
std::string CPortTable::ComboText(const PortEntry& entry) {
    std::string text = entry.m_port;
    for (const std::string* addition : {&entry.m_usbId, &entry.m_module}) {
        if (!addition->empty()) {
            text += ADDITION_SEPARATOR;
            text += *addition;
        }
    }
    return text;
}

std::vector<std::string> CPortTable::ComboTexts() const {
    std::vector<std::string> texts;
    texts.reserve(m_entries.size());
    for (const PortEntry& entry : m_entries)
        texts.push_back(ComboText(entry));
    return texts;
}

std::optional<std::size_t> CPortTable::SelectionFor(const std::string& stored) const {
    if (m_entries.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // An empty `stored` is a prefix of every text and selects entry 0.
        if (ComboText(m_entries[i]).starts_with(stored))
            return i;
    }
    // The stored text is the combo text last selected, additions included; after a restart
    // the port has not been detected yet and its text is shorter. The port itself counts.
    const std::string port = stored.substr(0, stored.find(ADDITION_SEPARATOR));
    if (const auto index = IndexOf(port))
        return index;
    return 0;
}

std::optional<std::size_t> CPortTable::IndexOf(const std::string& port) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].m_port == port)
            return i;
    }
    return std::nullopt;
}

} // namespace monitor
