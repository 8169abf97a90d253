// corvane-readoutshot: runs the main window with the module simulator, opens the profile
// viewer plug-in from the program's folder, lets it learn the simulator's temperature sensor
// and saves a picture of its window after some seconds of telegrams.
// Usage: corvane-readoutshot FILE.png [SECONDS]

#include "modulcom/ModulCom.h"
#include "shell/MainFrame.h"
#include "shell/ModulComHandOver.h"
#include "shell/pluginhost/PluginManager.h"

#include "messagebox/ui/QtMessageService.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/CorvaneView.h"

#include "modulesim/ModuleSimulator.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Prints the reason on standard error and returns 1, so a step can end main with `return
// Fail(...)`; a usage error returns 2 instead.
int Fail(const char* what) {
    std::fprintf(stderr, "corvane-readoutshot: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // QApplication is built before the argument check because it removes the Qt options it
    // recognises from argc and argv, so `-platform offscreen` does not count as an argument.
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: corvane-readoutshot FILE.png [SECONDS]\n");
        return 2;
    }
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 12;

    modulesim::SimulatorOptions options;
    // Three simulated senders of different kinds; the temperature one is what the profile viewer
    // is to learn.
    options.senders = {{modulesim::SenderKind::Temperature, 0x0180A1B2, 120, 40},
                       {modulesim::SenderKind::Contact, 0x0180A1C3, 700, 100},
                       {modulesim::SenderKind::Pushbutton, 0x0180A1D4, 900, 200}};
    options.connectSettle = 1500ms; // time to arm teach-in after connecting
    modulesim::ModuleSimulator simulator(options);
    std::string error;
    if (!simulator.start(&error))
        return Fail(error.c_str());

    // Holds the settings file and the log folder for this run only; QTemporaryDir removes it when
    // main returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return Fail("no temporary folder");
    ModulCom& module = ModulCom::ref(nullptr);
    module.InitDevice("Serial");
    const std::string path = folder.path().toStdString();
    CSettingsStore settings(path + "/Corvane.ini", path);
    settings.m_sLogFilePath = path + "/";
    CQtMessageService messages(QStringLiteral("Corvane"));
    // Owned by a unique_ptr so that it can be destroyed explicitly before ModulCom::DeleteInstance
    // at the end.
    auto frame = std::make_unique<CMainFrame>(module, settings, messages);
    CModulComHandOver handOver(module);
    handOver.SetPluginManager(&frame->PluginManager());
    frame->View().SetHandOver(&handOver);

    CPluginManager& plugins = frame->PluginManager();
    plugins.SetFolder(QCoreApplication::applicationDirPath().toStdString());
    plugins.Discover();
    // The entry is looked up before activation to get the command id of the menu action that opens
    // the plug-in's window.
    const CPluginEntry* readout = plugins.FindByName("Readout");
    if (!readout || !plugins.ActivateByName("Readout"))
        return Fail("the Readout plug-in is not in the program's folder");
    frame->Action(readout->m_nCommandId)->trigger();
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QStringLiteral("Halvora Equipment Profile View"))
            window = widget;
    }
    if (!window)
        return Fail("the profile viewer window did not open");
    window->move(0, 0);

    // The simulator's port is preselected first, so that Connect opens that port.
    frame->View().PreselectPort(QString::fromStdString(simulator.portPath()));
    if (!frame->View().Connect())
        return Fail("cannot connect to the module simulator");
    // Gives the simulator up to 10 seconds to see the connection before teach-in is armed.
    simulator.waitForPeer(10s);
    // The button with object name "1005" starts teach-in; when the window has none, the run goes
    // on without it.
    if (auto* teachIn = window->findChild<QPushButton*>(QStringLiteral("1005")))
        teachIn->click();

    int status = 0;
    // After the given seconds the window is grabbed and saved under argv[1], whose suffix picks
    // the picture format; the connection is closed before the event loop ends.
    QTimer::singleShot(seconds * 1000, &app, [&] {
        if (!window->grab().save(QString::fromLocal8Bit(argv[1])))
            status = Fail("cannot save the picture");
        frame->View().Disconnect();
        app.quit();
    });
    app.exec();
    // The frame goes first, while the ModulCom instance it was given still exists.
    frame.reset();
    ModulCom::DeleteInstance();
    return status;
}
