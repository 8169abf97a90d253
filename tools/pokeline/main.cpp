// pokeline: a small window to try click messages with. Its button counts the clicks it
// receives (printed on the console too); its fields send a click to a button of another
// window.
#include "atspi/AtspiWindows.h"
#include "tools/pokeline/PokelineWindow.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Other programs reach the button only over the accessibility bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    atspi::CAtspiWindows windows;
    CPokelineWindow window(windows);
    window.show();
    // For click messages by window handle: the X11 window id, as xwininfo shows it.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        std::printf("Pokeline window handle: 0x%llx\n",
                    static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    // Each click also on the console, for scripts that watch the tool.
    QObject::connect(&window, &CPokelineWindow::Poked, [&window](int) {
        std::printf("%s, %s\n", window.State().CountText().c_str(),
                    window.State().LastText().c_str());
        std::fflush(stdout);
    });
    return app.exec();
}
