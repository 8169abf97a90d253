/*
 * Identifies a plug-in file by loading it and probing its exports, then caches the export
 * addresses and releases them together with the library. Identify calls Drop on every failure
 * path, so no export pointer outlives its library. FindExports runs only after the kit version
 * matches and GetPluginInfo has returned 0.
 */
#include "shell/pluginhost/PluginEntry.h"

CPluginEntry::EIdentity CPluginEntry::Identify() {
    Drop();
    // Reset before loading, so a library without GetPluginKitVersion reports 0 rather than a value
    // left from an earlier Identify.
    m_nKitVersion = 0;
    if (!m_hModule.Load(m_sPath))
        return EIdentity::NotAPlugin;
    const auto getInfo = m_hModule.Function<PluginGetInfoFn>("GetPluginInfo");
    if (!getInfo) {
        Drop();
        return EIdentity::NotAPlugin;
    }
    // GetPluginInfo already passes std::string: a plug-in of another kit is not asked.
    if (const auto getKit = m_hModule.Function<PluginGetKitVersionFn>("GetPluginKitVersion"))
        m_nKitVersion = getKit();
    if (m_nKitVersion != CORVANE_PLUGIN_KIT_VERSION) {
        Drop();
        return EIdentity::OtherKit;
    }
    if (getInfo(&m_sName, &m_sVersion, &m_sCreated, &m_sDescription) != 0) {
        Drop();
        return EIdentity::NotAPlugin;
    }
    FindExports();
    return EIdentity::Plugin;
}

void CPluginEntry::FindExports() {
    m_init = m_hModule.Function<PluginInitFn>("InitPlugIn");
    m_run = m_hModule.Function<PluginRunFn>("RunPlugin");
    m_telReceived = m_hModule.Function<PluginTelReceivedFn>("TelReceived");
    m_telReceivedFrom = m_hModule.Function<PluginTelReceivedFromFn>("TelReceivedFrom");
    m_fillColumns = m_hModule.Function<PluginFillLogColumnTextFn>("FillLogColumnText");
    m_destroy = m_hModule.Function<PluginDestroyFn>("DestroyPlugIn");
}

void CPluginEntry::Drop() {
    m_init = nullptr;
    m_run = nullptr;
    m_telReceived = nullptr;
    m_telReceivedFrom = nullptr;
    m_fillColumns = nullptr;
    m_destroy = nullptr;
    m_hModule.Unload();
}

std::string CPluginEntry::Arch() const {
    // The length check guards substr. A description of four or five characters gives a shorter
    // piece: "PAv1" gives "1".
    return m_sDescription.size() > 3 ? m_sDescription.substr(3, 3) : std::string();
}

std::string CPluginEntry::DescriptionText() const {
    return m_sDescription.size() > 7 ? m_sDescription.substr(7) : std::string();
}
