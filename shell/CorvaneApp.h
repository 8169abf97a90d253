#pragma once

#include "shell/CommandLine.h"
#include "shell/ModulComHandOver.h"

#include <memory>

class CMainFrame;
class CQtMessageService;

// The program run: settings, the module object with its device back end, the main window
// with the monitor view, the splash window, the command line's port and connect wishes and
// the background update check at start-up;
// at the end the settings are saved and the singletons deleted, after the window is gone.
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

    SCommandLineOptions m_options;
    std::unique_ptr<CQtMessageService> m_messages;
    // Before the frame: the view hands telegrams to it until the frame is gone.
    std::unique_ptr<CModulComHandOver> m_handOver;
    std::unique_ptr<CMainFrame> m_frame;
};
