#include "shell/ModulComHandOver.h"

#include "shell/modulcom/ModulCom.h"
#include "shell/pluginhost/PluginManager.h"

void CModulComHandOver::PassToDialogs(const TelegramStructure::BasicTelegram& telegram) {
    m_modul.PassRcvTelegramToDlg(telegram);
}

void CModulComHandOver::PassToPlugins(const TelegramStructure::BasicTelegram& telegram) {
    if (m_plugins)
        m_plugins->PassTelegram(telegram);
}

bool CModulComHandOver::IsReceivingDlgActive() {
    return m_modul.IsReceivingDlgActive();
}

void CModulComHandOver::FillLogColumnText(const monitor::LogRow&,
                                          std::vector<std::pair<int, std::string>>& cells) {
    if (!m_plugins || m_plugins->Entries().empty())
        return;
    LogColumnTextList list;
    // By index: the list of plug-ins is not to change during the calls, but must not break
    // the loop when it does.
    for (std::size_t i = 0; i < m_plugins->Entries().size(); ++i)
        m_plugins->FillColumns(m_plugins->Entries()[i], list);
    for (LogColumnText& text : list)
        cells.emplace_back(text.column, std::move(text.text));
}
