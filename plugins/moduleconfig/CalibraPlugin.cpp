// The Calibra plug-in: the exports through which Corvane runs the SNV72 configuration window
// and hands it the module's answers.

#include "messagebox/ui/QtMessageService.h"
#include "plugins/moduleconfig/ModuleConfigDlg.h"
#include "plugins/moduleconfig/ModuleSender.h"

#include "plugins/kit/CorvanePlugin.h"
#include "plugins/kit/PluginTelegramEvent.h"

#include <memory>

namespace {

// Sends through the program's module object, which the window keeps for its whole life.
class CModulComSender : public CModuleSender {
public:
    explicit CModulComSender(ModulCom* module) : m_module(module) {}
    int SendTelegram(TelegramStructure::BasicTelegram* telegram, int log) override {
        return m_module ? m_module->SendTelegram(telegram, log) : 0;
    }

private:
    ModulCom* m_module;
};

std::unique_ptr<CModulComSender> g_sender;
CModuleConfigDlg* g_window = nullptr; // no parent: deleted in DestroyPlugIn

} // namespace

extern "C" int InitPlugIn() {
    return 0;
}

extern "C" void RunPlugin() {
    ModuleApiTable api{};
    if (InitCorvaneAPI(&api) != 1) {
        CQtMessageService(QStringLiteral("Corvane"))
            .ShowBox("", "ERROR: While initialising Corvane API!", EMessageIcon::Error);
        return;
    }
    if (!g_window) {
        g_sender = std::make_unique<CModulComSender>(api.GetModulCom ? api.GetModulCom() : nullptr);
        g_window = new CModuleConfigDlg(*g_sender);
    }
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

extern "C" void TelReceived(TelegramStructure::BasicTelegram* telegram) {
    if (g_window && telegram)
        CPluginTelegramEvent::Post(g_window, *telegram);
}

extern "C" void DestroyPlugIn() {
    delete g_window;
    g_window = nullptr;
    g_sender.reset();
}
