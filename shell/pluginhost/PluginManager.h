#pragma once

#include "shell/pluginhost/PluginEntry.h"
#include "shell/pluginhost/ProgramFolder.h"

#include "plugins/kit/CorvanePlugin.h"

#include "linkwell/BasicTelegram.h"

#include <string>
#include <string_view>
#include <vector>

class CMessageService;
class CPluginHostWindow;

// The plug-in host: finds the plug-ins in the program's folder, activates them (each active
// plug-in gets an entry in the "&Plugins" menu, commands 40000 on in activation order), runs
// them from their menu entry, hands them every received telegram, lets them fill their log
// columns and unloads them when it goes.
//
// Discovery loads every "*.so" of the folder (by absolute path; in file name order) and keeps
// those whose GetPluginInfo returns 0, under unique names; libraries that cannot be loaded or
// are no plug-ins are skipped without a message. Only an absolute folder is searched; without
// one (the program's folder could not be found) nothing is loaded.
//
// Messages: the three errors of activation and running go to the message service with the
// program's name as caption, and so does, at each Discover, every plug-in of the folder that
// was built for another kit version (OtherKitText): it is not listed and nothing of it but
// GetPluginKitVersion is called. The entry list keeps discovery order; entries of active
// plug-ins stay until the end, the others are dropped and found again at each Discover.
//
// Owned by the main window; the message service and the window must outlive the manager.
// Threads: the user-interface thread, as every call into a plug-in.
class CPluginManager {
public:
    static constexpr int FIRST_COMMAND = 40000;
    static constexpr int LAST_COMMAND = 50000;

    // Plug-ins are looked for in `folder` (by default the program's folder).
    CPluginManager(CMessageService& messages, CPluginHostWindow& window,
                   std::string folder = CProgramFolder::Get());
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;
    // Unloads every plug-in (UnloadAll).
    ~CPluginManager();

    const std::string& Folder() const { return m_folder; }
    void SetFolder(std::string folder) { m_folder = std::move(folder); }

    // Drops the entries of inactive plug-ins (unloading them) and lists the plug-ins of the
    // folder anew; a plug-in whose name is listed already (every active one) is not added
    // again.
    void Discover();
    // Activates every inactive entry in list order. An entry without InitPlugIn is reported,
    // removed, and ends the pass (the entries after it stay inactive); an entry that gets no
    // menu entry is reported and stays active.
    void ActivateAll();
    // Activates the entry of that name (the manager dialog); on failure the reason is
    // reported and an entry without InitPlugIn stays listed, without its library. True when
    // the plug-in is active and in the menu.
    bool ActivateByName(const std::string& name);
    // The entry of that name, or null. Valid until the list changes (Discover, activation).
    CPluginEntry* FindByName(const std::string& name);
    // Runs every active plug-in whose menu command is `command`; a plug-in without RunPlugin
    // is reported.
    void RunByCommand(int command);
    // Calls TelReceivedFrom (with the receiver's name, empty for a port of one receiver), or
    // TelReceived when a plug-in has no TelReceivedFrom, of every loaded plug-in (active or
    // not) in list order with a copy of the telegram.
    void PassTelegram(const TelegramStructure::BasicTelegram& telegram,
                      std::string_view receiver = {});
    // Calls FillLogColumnText of the entry with `list`; false (list untouched) when the entry
    // has no library or no such export.
    bool FillColumns(CPluginEntry& entry, LogColumnTextList& list);
    // Unloads every entry in list order (DestroyPlugIn, then the library) and empties the
    // list.
    void UnloadAll();

    const std::vector<CPluginEntry>& Entries() const { return m_entries; }
    std::vector<CPluginEntry>& Entries() { return m_entries; }
    // The message for the plug-in file `path` built for kit version `kitVersion`.
    static std::string OtherKitText(const std::string& path, int kitVersion);

    // Plug-ins activated and put into the menu so far; never decreases.
    int Activated() const { return m_nActivated; }

private:
    enum class EActivation { Done, InitMissing, MenuMissing };

    EActivation Activate(CPluginEntry& entry);
    void Unload(CPluginEntry& entry);
    void ReportInitFailed(const std::string& name);
    void ReportMenuFailed(const std::string& name);
    void ReportOtherKit(const std::string& path, int kitVersion);
    // The "*.so" files of the folder, in file name order.
    std::vector<std::string> ListLibraries() const;

    CMessageService& m_messages;
    CPluginHostWindow& m_window;
    std::string m_folder;
    std::vector<CPluginEntry> m_entries;
    int m_nActivated = 0;
};
