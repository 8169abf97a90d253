// A test plug-in with a window, as the plug-ins of the system have: RunPlugin shows it,
// TelReceived posts telegram copies to it, and DestroyPlugIn gets rid of it in the way
// DESTROY_MODE says: 0 deletes it, 1 schedules it with deleteLater, 2 has no DestroyPlugIn
// (the window is left to the host). Records "<name>:window telegram:0x<id>" when the window
// handles a telegram, "<name>:window destroyed" when the window goes and
// "<name>:library unloaded" when the library is unloaded.

#include "PluginTestRecord.h"
#include "PluginVersion.h"

#include "plugins/kit/CorvanePlugin.h"
#include "plugins/kit/PluginTelegramEvent.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

void Record(const std::string& what) {
    PluginTestRecord((std::string(kPluginVersion.ProductName()) + ":" + what).c_str());
}

class CTestPluginWindow : public QWidget {
public:
    CTestPluginWindow() { setWindowTitle(QString::fromLatin1(kPluginVersion.ProductName())); }
    ~CTestPluginWindow() override { Record("window destroyed"); }

protected:
    bool event(QEvent* event) override {
        if (event->type() != CPluginTelegramEvent::EventType())
            return QWidget::event(event);
        const auto telegram = static_cast<CPluginTelegramEvent*>(event)->TakeTelegram();
        char text[48];
        std::snprintf(text, sizeof text, "window telegram:0x%X",
                      static_cast<unsigned>(telegram->m_id));
        Record(text);
        return true;
    }
};

CTestPluginWindow* g_window = nullptr;

// Runs when the library is unloaded.
struct SUnloadWitness {
    ~SUnloadWitness() { Record("library unloaded"); }
} g_unloadWitness;

} // namespace

extern "C" int InitPlugIn() {
    return 0;
}

extern "C" void RunPlugin() {
    ModuleApiTable api{};
    if (InitCorvaneAPI(&api) != 1)
        return;
    if (!g_window)
        g_window = new CTestPluginWindow;
    g_window->show();
}

extern "C" void TelReceived(TelegramStructure::BasicTelegram* telegram) {
    if (g_window)
        CPluginTelegramEvent::Post(g_window, *telegram);
}

#if DESTROY_MODE == 0
extern "C" void DestroyPlugIn() {
    delete g_window;
    g_window = nullptr;
}
#elif DESTROY_MODE == 1
extern "C" void DestroyPlugIn() {
    if (g_window)
        g_window->deleteLater();
    g_window = nullptr;
}
#endif
