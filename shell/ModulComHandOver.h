#pragma once

#include "monitor/ui/TelegramHandOver.h"

class ModulCom;

// The monitor's hand-over through the module object: received telegrams go to the sending
// dialogs registered with it. Plug-ins get nothing yet: the program loads none.
// User-interface thread; the module object must outlive this object.
class CModulComHandOver final : public CTelegramHandOver {
public:
    explicit CModulComHandOver(ModulCom& modul) : m_modul(modul) {}

    void PassToDialogs(const TelegramStructure::BasicTelegram& telegram) override;
    void PassToPlugins(const TelegramStructure::BasicTelegram&) override {}
    bool IsReceivingDlgActive() override;
    void FillLogColumnText(const monitor::LogRow&,
                           std::vector<std::pair<int, std::string>>&) override {}

private:
    ModulCom& m_modul;
};
