/*
 * Keeps the list of plug-in entries and takes each through discovery, activation, running,
 * telegram delivery and unloading. Discover refreshes the inactive part of the list from the
 * folder. ActivateAll and ActivateByName call InitPlugIn and hand out menu commands from a
 * counter. RunByCommand and PassTelegram call into the entries by index. Every unload goes through
 * Unload, which has the window release the plug-in's toolkit objects before the library is closed.
 */
#include "shell/pluginhost/PluginManager.h"

#include "shell/pluginhost/PluginHostWindow.h"

#include "messagebox/MessageService.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

using TelegramStructure::BasicTelegram;

CPluginManager::CPluginManager(CMessageService& messages, CPluginHostWindow& window,
                               std::string folder)
    : m_messages(messages), m_window(window), m_folder(std::move(folder)) {}

CPluginManager::~CPluginManager() {
    UnloadAll();
}

// An empty or relative folder gives an empty list. A folder that cannot be read, or an error
// part-way through, ends the listing with what was found so far. The sort gives discovery its file
// name order.
std::vector<std::string> CPluginManager::ListLibraries() const {
    std::vector<std::string> names;
    const std::filesystem::path folder(m_folder);
    if (m_folder.empty() || !folder.is_absolute())
        return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Skips hidden files and names of three characters or fewer: ".so" alone fails the length
        // check, while "a.so" passes. compare is non-zero when the last three characters differ
        // from ".so".
        if (name.size() <= 3 || name.front() == '.' || name.compare(name.size() - 3, 3, ".so"))
            continue;
        std::error_code typeError;
        // A failing type query counts as not a regular file.
        if (it->is_regular_file(typeError)) // a link counts by what it points to
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void CPluginManager::Discover() {
    // The index advances only past active entries, because erasing at i moves the next entry into
    // place i.
    for (std::size_t i = 0; i < m_entries.size();) {
        if (m_entries[i].m_bActive) {
            ++i;
            continue;
        }
        // Unloading before the erase lets DestroyPlugIn and the window's release step run while
        // the library is still loaded.
        Unload(m_entries[i]);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const std::filesystem::path folder(m_folder);
    for (const std::string& name : ListLibraries()) {
        CPluginEntry entry((folder / name).string());
        const CPluginEntry::EIdentity identity = entry.Identify();
        // A plug-in of another kit is reported but, like a file that is no plug-in, never listed;
        // Identify has already unloaded it.
        if (identity == CPluginEntry::EIdentity::OtherKit)
            ReportOtherKit(entry.m_sPath, entry.KitVersion());
        if (identity != CPluginEntry::EIdentity::Plugin)
            continue;
        // The file of an active plug-in shares its library: letting go of this copy only
        // lowers the library's use count, the plug-in is not told.
        if (FindByName(entry.m_sName)) {
            entry.Drop();
            continue;
        }
        m_entries.push_back(std::move(entry));
    }
}

CPluginManager::EActivation CPluginManager::Activate(CPluginEntry& entry) {
    PluginInitFn init = entry.InitPlugIn();
    // The library is unloaded here, so the entry stays listed without a library unless the caller
    // removes it.
    if (!init) {
        Unload(entry);
        return EActivation::InitMissing;
    }
    // The entry is marked active before the menu is asked. On MenuMissing it stays active with
    // command 0, and the counter is unchanged, so the next activation reuses that command number.
    init();
    entry.m_bActive = true;
    // With two plug-ins in the menu so far, the next one gets command 40002.
    const int command = FIRST_COMMAND + m_nActivated;
    if (!m_window.AppendPluginCommand(command, entry.m_sName))
        return EActivation::MenuMissing;
    entry.m_nCommandId = command;
    ++m_nActivated;
    return EActivation::Done;
}

void CPluginManager::ActivateAll() {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].m_bActive)
            continue;
        // The name is copied before Activate, because InitPlugIn may change the list. The copy
        // serves the report and finds the entry again afterwards.
        const std::string name = m_entries[i].m_sName;
        switch (Activate(m_entries[i])) {
        case EActivation::Done:
            break;
        case EActivation::InitMissing:
            ReportInitFailed(name);
            // The entry is erased only when slot i still holds the named entry, since the list may
            // have changed during Activate.
            if (i < m_entries.size() && m_entries[i].m_sName == name)
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        case EActivation::MenuMissing:
            ReportMenuFailed(name);
            break;
        }
    }
}

bool CPluginManager::ActivateByName(const std::string& name) {
    CPluginEntry* entry = FindByName(name);
    if (!entry)
        return false;
    // A repeated request returns the earlier outcome: true only when the first activation got a
    // menu command.
    if (entry->m_bActive) // activated once only
        return entry->m_nCommandId != 0;
    switch (Activate(*entry)) {
    case EActivation::Done:
        return true;
    case EActivation::InitMissing:
        ReportInitFailed(name);
        return false;
    case EActivation::MenuMissing:
        ReportMenuFailed(name);
        return false;
    }
    return false;
}

CPluginEntry* CPluginManager::FindByName(const std::string& name) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const CPluginEntry& entry) { return entry.m_sName == name; });
    // The pointer points into the vector, so adding or erasing entries invalidates it.
    return it == m_entries.end() ? nullptr : &*it;
}

void CPluginManager::RunByCommand(int command) {
    // By index: a plug-in may run an event loop while it starts, and the list may change.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The reference is not used after run(). The next pass re-reads the size and the slot.
        const CPluginEntry& entry = m_entries[i];
        if (!entry.m_bActive || entry.m_nCommandId != command)
            continue;
        if (PluginRunFn run = entry.RunPlugin()) {
            run();
            continue;
        }
        m_messages.ShowBox("", "ERROR: Could not find 'RunPlugin' function in Plug-In" +
                                   entry.m_sName + "\nPlugin corrupt or not valid");
    }
}

void CPluginManager::PassTelegram(const BasicTelegram& telegram, std::string_view receiver) {
    // One copy for all: the monitor's telegram (and the receiver's name) stay as they are
    // whatever a plug-in does with the ones it is given.
    std::optional<BasicTelegram> copy;
    std::optional<std::string> name;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        PluginTelReceivedFromFn receiveFrom = m_entries[i].TelReceivedFrom();
        PluginTelReceivedFn receive = m_entries[i].TelReceived();
        if (!receiveFrom && !receive)
            continue;
        if (!copy)
            copy.emplace(telegram);
        // TelReceivedFrom is preferred when a plug-in exports both; each plug-in gets one call per
        // telegram.
        if (receiveFrom) {
            if (!name)
                name.emplace(receiver);
            receiveFrom(&*copy, &*name);
        } else {
            receive(&*copy);
        }
    }
}

bool CPluginManager::FillColumns(CPluginEntry& entry, LogColumnTextList& list) {
    PluginFillLogColumnTextFn fill = entry.FillLogColumnText();
    // This is also null for an entry without a library, because Drop clears every export pointer.
    if (!fill)
        return false;
    fill(&list);
    return true;
}

void CPluginManager::Unload(CPluginEntry& entry) {
    // The entry calls this release step after DestroyPlugIn and before the library is closed.
    entry.Unload([this](const CSharedLibrary& library) { m_window.ReleasePluginObjects(library); });
}

void CPluginManager::UnloadAll() {
    // Entries are unloaded in list order before the list is cleared, so a second call, such as the
    // destructor's, finds an empty list.
    for (CPluginEntry& entry : m_entries)
        Unload(entry);
    m_entries.clear();
}

void CPluginManager::ReportInitFailed(const std::string& name) {
    m_messages.ShowBox("", "ERROR: Could not initialize plugin '" + name +
                               "'\nInvalid or corrupt Plug-In");
}

std::string CPluginManager::OtherKitText(const std::string& path, int kitVersion) {
    // For kit version 0 the message says "built for kit version 0"; that is the value of a library
    // that declares none.
    return "The plug-in " + path + " was not loaded: built for kit version " +
           std::to_string(kitVersion) + ", this program has " +
           std::to_string(CORVANE_PLUGIN_KIT_VERSION) +
           ".\nBuild it again with the plug-in kit of this program.";
}

void CPluginManager::ReportOtherKit(const std::string& path, int kitVersion) {
    m_messages.ShowBox("", OtherKitText(path, kitVersion));
}

void CPluginManager::ReportMenuFailed(const std::string& name) {
    m_messages.ShowBox("", "ERROR: While adding menu for plugin '" + name + "'");
}
