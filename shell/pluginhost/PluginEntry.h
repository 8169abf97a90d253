#pragma once

#include "shell/pluginhost/SharedLibrary.h"

#include "plugins/kit/CorvanePlugin.h"

#include <string>

// One plug-in file the host found: what its GetPluginInfo reported, its loaded library and its
// place in the "&Plugins" menu. States: discovered (library loaded, not active) -> active
// (InitPlugIn called) -> unloaded (library gone, at the end of the program or when activation
// failed).
//
// The exports are looked up once, when the library is loaded; the library cannot change
// while it is loaded. Move-only (it owns the library). Threads: the user-interface thread.
class CPluginEntry {
public:
    bool m_bActive = false; // InitPlugIn has been called
    std::string m_sPath;    // absolute path of the plug-in file
    // As GetPluginInfo reported them: unique among the entries; "Jan 13 2010 09:47:07"; the
    // version; the description with its 7-character "PAvX.Y " prefix.
    std::string m_sName;
    std::string m_sCreated;
    std::string m_sVersion;
    std::string m_sDescription;
    CSharedLibrary m_hModule; // the loaded library, or none
    int m_nCommandId = 0;     // menu command once the plug-in is in the menu, else 0

    CPluginEntry() = default;
    explicit CPluginEntry(std::string path) : m_sPath(std::move(path)) {}

    enum class EIdentity {
        Plugin,     // a plug-in of this program's kit; its library stays loaded
        NotAPlugin, // cannot be loaded, no GetPluginInfo, or GetPluginInfo did not return 0
        OtherKit,   // a plug-in built for another kit version (KitVersion), not loaded
    };

    // Loads m_sPath, compares the kit version it was built with to the program's and only
    // when they match asks GetPluginInfo for the four texts. A library with GetPluginInfo but
    // without GetPluginKitVersion predates the declared versions: kit version 0. Nothing
    // stays loaded unless the result is Plugin.
    EIdentity Identify();
    // The kit version the library reported at the last Identify (0: none declared).
    int KitVersion() const { return m_nKitVersion; }
    // Calls DestroyPlugIn when exported and unloads the library (after `beforeUnload`, when
    // given, has released what the plug-in left). Nothing without a library.
    template <typename F> void Unload(F&& beforeUnload);
    // Unloads the library without calling into the plug-in.
    void Drop();

    bool HasLibrary() const { return m_hModule.IsLoaded(); }
    // The exports of the loaded library; null when missing or without a library.
    PluginInitFn InitPlugIn() const { return m_init; }
    PluginRunFn RunPlugin() const { return m_run; }
    PluginTelReceivedFn TelReceived() const { return m_telReceived; }
    PluginTelReceivedFromFn TelReceivedFrom() const { return m_telReceivedFrom; }
    PluginFillLogColumnTextFn FillLogColumnText() const { return m_fillColumns; }
    PluginDestroyFn DestroyPlugIn() const { return m_destroy; }

    // The plug-in architecture version: characters 3 to 5 of the description ("1.0" of
    // "PAv1.0 Corvane Readout plugin"); empty when the description is shorter.
    std::string Arch() const;
    // The description from character 7 on ("Corvane Readout plugin"); empty when shorter.
    std::string DescriptionText() const;

private:
    void FindExports();

    int m_nKitVersion = 0;
    PluginInitFn m_init = nullptr;
    PluginRunFn m_run = nullptr;
    PluginTelReceivedFn m_telReceived = nullptr;
    PluginTelReceivedFromFn m_telReceivedFrom = nullptr;
    PluginFillLogColumnTextFn m_fillColumns = nullptr;
    PluginDestroyFn m_destroy = nullptr;
};

template <typename F> void CPluginEntry::Unload(F&& beforeUnload) {
    if (!HasLibrary())
        return;
    if (PluginDestroyFn destroy = m_destroy)
        destroy();
    beforeUnload(static_cast<const CSharedLibrary&>(m_hModule));
    Drop();
}
