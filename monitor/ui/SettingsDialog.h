#pragma once

#include "messagebox/MessageService.h"
#include "monitor/GeneralSettings.h"
#include "monitor/SettingsStore.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The "Settings" dialog: which transmitted and answer telegrams and error lines the log window
// shows, the baud rate of the next connect, the CSV separator of the log file, the line limits
// of the log and statistics lists and the automatic loading of plug-ins. It shows the stored
// values when it is made; OK stores every value (SGeneralSettings decides what may be stored
// and a refusal is shown, the dialog staying open); Cancel stores nothing. What the window
// does about changed limits is up to its owner, after `accepted`.
//
// The store and the message service must outlive the dialog. Threads: the user-interface
// thread.
class CSettingsDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int RESOURCE_ID = 25;
    static constexpr const char* CAPTION = "Settings";
    enum EControl : int {
        IDC_SHOW_TRT = 460,
        IDC_SHOW_RCT = 489,
        IDC_SHOW_TCT = 462,
        IDC_SHOW_ERRORS = 530,
        IDC_BAUD = 511,
        IDC_SEPARATOR = 531,
        IDC_LOG_LINES = 359,
        IDC_STAT_LINES = 360,
        IDC_AUTOLOAD = 532,
    };

    CSettingsDialog(CSettingsStore& settings, CMessageService& messages, QWidget* parent = nullptr);

    QWidget* Control(int id) const;
    // What the controls show now.
    monitor::SGeneralSettings Values() const;

    // OK: stores the values and closes, or shows why not and stays open.
    void accept() override;

private:
    void AddControl(int id, QWidget* widget);

    CSettingsStore& m_settings;
    CMessageService& m_messages;
    std::map<int, QWidget*> m_controls;
    QCheckBox* m_trt = nullptr;
    QCheckBox* m_rct = nullptr;
    QCheckBox* m_tct = nullptr;
    QCheckBox* m_errors = nullptr;
    QComboBox* m_baud = nullptr;
    QLineEdit* m_separator = nullptr;
    QLineEdit* m_logLines = nullptr;
    QLineEdit* m_statLines = nullptr;
    QCheckBox* m_autoload = nullptr;
};
