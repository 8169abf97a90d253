#pragma once
// The "TViolation options" dialog: which actions a time-limit violation runs and where its
// click message goes. It shows a CViolationOptions and forwards the user's changes to it;
// "Test click message" goes through the violation handler, "Start message sender" through a
// replaceable starter (by default the click target tool beside the program).

#include "monitor/MonitorDialogs.h"
#include "monitor/SettingsStore.h"
#include "monitor/ViolationHandler.h"
#include "monitor/ViolationOptions.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class QAbstractButton;

// User-interface thread only. The settings, handler and dialogs must outlive the dialog.
// Closing it (OK or Cancel) stores the target as CViolationOptions describes; OK also the
// four action switches.
class CViolationOptionsDlg : public QDialog {
    Q_OBJECT

public:
    enum EControl : int {
        IDC_TRIGGER_DTR = 390,
        IDC_SEND_CLICK = 391,
        IDC_WINDOW_TITLE = 392,
        IDC_FROM_HANDLE = 393,
        IDC_BUTTON_NAME = 394,
        IDC_HANDLE = 395,
        IDC_START_SENDER = 396,
        IDC_TEST_CLICK = 397,
        IDC_BUTTON_LABEL = 398,
        IDC_FROM_TITLE = 484,
        IDC_ADD_LOG = 486,
        IDC_BEEP = 487,
    };
    static constexpr const char* TITLE = "TViolation options";
    // Starts a program by its path without a shell; true when it runs.
    using Starter = std::function<bool(const std::string& program)>;

    CViolationOptionsDlg(CSettingsStore& settings, monitor::CViolationHandler& handler,
                         monitor::IMonitorDialogs& dialogs, QWidget* parent = nullptr);

    void SetStarter(Starter starter) { m_start = std::move(starter); }
    // The default starter: the program by its path, detached, with no arguments.
    static bool StartDetached(const std::string& program);
    // The click target tool "pokeline" in the folder of the running program.
    static std::string SenderPath();

    QWidget* Control(int id) const;
    const monitor::CViolationOptions& Options() const { return m_options; }

    void done(int result) override;

private:
    void AddControl(int id, QWidget* widget);
    void UpdateEnables();
    void ReadEdits();
    void StartSender();
    void TestClick();

    monitor::CViolationOptions m_options;
    monitor::CViolationHandler& m_handler;
    monitor::IMonitorDialogs& m_dialogs;
    Starter m_start;
    std::map<int, QWidget*> m_controls;
    bool m_clickTesting = false; // a test click waits for its target
};
