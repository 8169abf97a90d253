// The exports of the profile viewer plug-in: one modeless window, created by the first run
// and shown by every run, fed with copies of the received telegrams.

#include "plugins/profileviewer/ui/ProfileViewDlg.h"

#include "plugins/kit/CorvanePlugin.h"
#include "plugins/kit/PluginTelegramEvent.h"

#include "messagebox/ui/QtMessageService.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

CProfileViewDlg* g_dialog = nullptr;
ModuleApiTable g_api{};

// The folder this library was loaded from: the program's folder, where the profile file is
// shipped.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

} // namespace

extern "C" CORVANE_PLUGIN_EXPORT int InitPlugIn() {
    return 0;
}

extern "C" CORVANE_PLUGIN_EXPORT void RunPlugin() {
    if (InitCorvaneAPI(&g_api) != 1) {
        CQtMessageService(QStringLiteral("Readout"))
            .ShowBox("", "ERROR: While initialising Corvane API!", EMessageIcon::Error);
        return;
    }
    if (!g_dialog) {
        g_dialog = new CProfileViewDlg(
            [] {
                ModulCom* module = g_api.GetModulCom ? g_api.GetModulCom() : nullptr;
                return module && module->IsDeviceOpen();
            },
            LibraryFolder());
    }
    g_dialog->show();
    g_dialog->raise();
}

extern "C" CORVANE_PLUGIN_EXPORT void TelReceived(TelegramStructure::BasicTelegram* telegram) {
    // Posting copies the telegram; a failed post leaves no copy behind.
    if (g_dialog && telegram)
        CPluginTelegramEvent::Post(g_dialog, *telegram);
}

extern "C" CORVANE_PLUGIN_EXPORT void DestroyPlugIn() {
    delete g_dialog;
    g_dialog = nullptr;
}
