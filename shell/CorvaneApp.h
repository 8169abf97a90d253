#pragma once

#include "shell/CommandLine.h"
#include "shell/ModulComHandOver.h"

#include <memory>

class CMainFrame;
class CQtMessageService;
class CScreenSaverInhibitor;
class CTerminationSignals;

// The program run: settings, the module object with its device back end, the main window
// (maximised on small screens, see window_placement) with the monitor view, the splash window, the
// command line's port and connect wishes and the background update check at start-up; the screen
// saver and idle sleep are held off (CScreenSaverInhibitor) until the window is gone; at the end
// the settings are saved and the singletons deleted, after the window is gone. SIGTERM and SIGINT
// close the main window as its close command does, so that they end the run the same way (log
// footer and statistics summary, settings saved, exit code 0); once the window is closing, further
// ones are ignored.
//
// Needs a QApplication. Threads: the user-interface thread.
class CCorvaneApp {
public:
    explicit CCorvaneApp(SCommandLineOptions options);
    CCorvaneApp(const CCorvaneApp&) = delete;
    CCorvaneApp& operator=(const CCorvaneApp&) = delete;
    ~CCorvaneApp();

    CMainFrame& MainFrame() { return *m_frame; }
    // Shows the main window (and the splash window), applies the command line and runs the
    // event loop until the window is closed. Returns the loop's exit code.
    int Run();

private:
    void InitDevice();
    void OnTerminationSignal();

    // First, so that it goes last: a signal during the closing must not find the default
    // action (the end of the process) again.
    std::unique_ptr<CTerminationSignals> m_signals;
    bool m_bClosing = false; // the event loop has ended; the window goes or has gone
    SCommandLineOptions m_options;
    std::unique_ptr<CQtMessageService> m_messages;
    // Before the frame: the view hands telegrams to it until the frame is gone.
    std::unique_ptr<CModulComHandOver> m_handOver;
    std::unique_ptr<CMainFrame> m_frame;
    // Holds the screen saver and idle sleep off from start-up to the end of the run.
    std::unique_ptr<CScreenSaverInhibitor> m_inhibitor;
};
