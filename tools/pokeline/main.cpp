// pokeline: a small window to try click messages with. Its button counts the clicks it
// receives (printed on the console too); its fields send a click to a button of another
// window.
#include "atspi/AtspiWindows.h"
#include "tools/pokeline/PokelineWindow.h"

#include <QApplication>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: pokeline [options]\n"
    "\n"
    "Opens the window \"Pokeline\": its default button \"Poke\" counts the clicks it receives\n"
    "(over the accessibility bus, from Corvane's time-limit actions or any other program) and\n"
    "shows the time of the last one, also printed here; its fields send a click to a button\n"
    "of another window by title and button name.\n"
    "\n"
    "Options:\n"
    "  -h, --help      print this help and exit\n"
    "      --version   print the version and exit\n"
    "\n"
    "Qt's own options (for example -platform offscreen) are accepted as well.\n";

} // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("pokeline %s\n", CORVANE_VERSION);
            return 0;
        }
    }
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
