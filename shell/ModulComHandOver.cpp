#include "shell/ModulComHandOver.h"

#include "modulcom/ModulCom.h"
#include "shell/pluginhost/PluginManager.h"

void CModulComHandOver::PassToDialogs(const TelegramStructure::BasicTelegram& telegram) {
    m_modul.PassRcvTelegramToDlg(telegram);
}

void CModulComHandOver::PassToPlugins(const TelegramStructure::BasicTelegram& telegram,
                                      std::string_view receiver) {
    if (m_plugins)
        m_plugins->PassTelegram(telegram, receiver);
}

bool CModulComHandOver::IsReceivingDlgActive() {
    return m_modul.IsReceivingDlgActive();
}

void CModulComHandOver::FillLogColumnText(const monitor::LogRow&,
                                          std::vector<std::pair<int, std::string>>& cells) {
    if (!m_plugins || m_plugins->Entries().empty())
        return;
    // One list for all: a later plug-in's text for a column comes later and wins.
    LogColumnTextList list;
    // By index, so that a plug-in that changes the list of plug-ins cannot break the loop.
    for (std::size_t i = 0; i < m_plugins->Entries().size(); ++i)
        m_plugins->FillColumns(m_plugins->Entries()[i], list);
    for (LogColumnText& text : list)
        cells.emplace_back(text.column, std::move(text.text));
}
