#pragma once

#include "monitor/ui/TelegramHandOver.h"

class CPluginManager;
class ModulCom;

// The monitor's hand-over in the main program: received telegrams go to the sending dialogs
// registered with the module object and to the plug-ins of the plug-in manager, which also
// fill their columns of each new log line.
// User-interface thread; the module object must outlive this object, the plug-in manager
// must outlive it or be taken away first (SetPluginManager(nullptr)).
class CModulComHandOver final : public CTelegramHandOver {
public:
    explicit CModulComHandOver(ModulCom& modul) : m_modul(modul) {}

    // Without a manager (null) the plug-ins get nothing.
    void SetPluginManager(CPluginManager* plugins) { m_plugins = plugins; }

    void PassToDialogs(const TelegramStructure::BasicTelegram& telegram) override;
    // TelReceivedFrom or TelReceived of every loaded plug-in, active or not, in list order.
    void PassToPlugins(const TelegramStructure::BasicTelegram& telegram,
                       std::string_view receiver) override;
    bool IsReceivingDlgActive() override;
    // FillLogColumnText of every loaded plug-in in list order; the cells come out in the
    // order the plug-ins gave them, so a later plug-in's text for a column wins.
    void FillLogColumnText(const monitor::LogRow& row,
                           std::vector<std::pair<int, std::string>>& cells) override;

private:
    ModulCom& m_modul;
    CPluginManager* m_plugins = nullptr;
};
