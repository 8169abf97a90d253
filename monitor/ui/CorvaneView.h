#pragma once

#include "messagebox/MessageService.h"
#include "monitor/ColumnWidthScaler.h"
#include "monitor/ModuleType.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorSession.h"
#include "monitor/NoDesktopWindows.h"
#include "monitor/PortSources.h"
#include "monitor/PortTable.h"
#include "monitor/ReceiveErrorCounters.h"
#include "monitor/ReceivingSchedule.h"
#include "monitor/SettingsStore.h"
#include "monitor/SystemClock.h"
#include "monitor/ui/LogList.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/QtMonitorDialogs.h"
#include "monitor/ui/QtMonitorObserver.h"
#include "monitor/ui/QtNotifyTarget.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Linkwell.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CFilterBox;
class CLogListView;
class CTelegramHandOver;
class CMonitorStatusBar;
class CPleaseWaitWindow;
class CPortComboBox;
class CScheduleDialog;
class CSettingsDialog;
class QComboBox;
class QMenu;
class QPushButton;

// The telegram monitor form: port and module choice, Connect, the log, statistics and filter
// lists, the clearing and column buttons and the log file options. Its monitoring session
// (CMonitorSession: link, log file, engine, filter, violations, publishing) runs the steps;
// the form sequences them from its buttons and timers, receives the library's notifications
// as CNotifyEvents and every 100 ms lets the session take and process the received
// telegrams; what the engine decides to show arrives through a CQtMonitorObserver.
//
// Controls are reached by their form identifiers (Control). Controls whose commands are not
// available in this program version stay disabled whatever the link state (IsPending).
//
// The referenced link, settings and message service must outlive the view. The status bar is
// optional and not owned. Threads: the user-interface thread; the library's receiving thread
// reaches the view only through NotifyTarget().
class CCorvaneView : public QWidget {
    Q_OBJECT

public:
    enum EControl : int {
        IDC_SET_LOG_PATH = 9,
        IDC_LOG_LIST = 10,
        IDC_ALLOW = 27,
        IDC_STAT_LIST = 31,
        IDC_FILTER_LIST = 34,
        IDC_ENABLE_FILTER = 36,
        IDC_BLOCK = 41,
        IDC_SAVE_FILTER = 45,
        IDC_LOAD_FILTER = 46,
        IDC_CLEAR_LOG = 47,
        IDC_PORT = 50,
        IDC_COMMENT = 56,
        IDC_LOG_RAW_BYTES = 66,
        IDC_AUTOSCROLL_LOG = 69,
        IDC_AUTOSCROLL_STAT = 70,
        IDC_MODULE = 71,
        IDC_LOG_CSV = 72,
        IDC_CLEAR_ALL = 173,
        IDC_AUTOFIT_LOG = 361,
        IDC_AUTOFIT_STAT = 362,
        IDC_RESTORE = 364,
        IDC_CONNECT = 472,
        IDC_REFRESH = 473,
        IDC_CLEAR_STAT = 474,
        IDC_DELETE_ALL = 475,
        IDC_DETECT = 476,
    };
    static constexpr int POLL_INTERVAL_MS = 100;

    CCorvaneView(CLinkwell& link, CSettingsStore& settings, CMessageService& messages,
                 QWidget* parent = nullptr);
    // Stops receiving and closes the port (no messages).
    ~CCorvaneView() override;

    void SetStatusBar(CMonitorStatusBar* statusBar);
    QWidget* Control(int id) const;
    // A control of a function that this program version does not offer yet.
    static bool IsPending(int id);
    CNotifyTarget& NotifyTarget() { return m_notify; }

    // --- Link ---------------------------------------------------------------------------------
    bool IsConnected() const { return m_bConnected; }
    // The Connect button: connects when disconnected, otherwise disconnects.
    void ToggleConnection();
    // True when the link is open afterwards; on failure the reason has been shown.
    bool Connect();
    void Disconnect();
    // Shows `device` in the port combo: its entry when listed, else a new entry that stays
    // in the port table as a typed port.
    void PreselectPort(const QString& device);
    QString PortText() const;
    // The module type of the combo, made the current one at every connect.
    const monitor::ModuleType& CurrentModuleType() const {
        return m_session->Engine().CurrentModuleType();
    }
    bool IsNewLogFilePending() const { return m_session->Engine().NeedsNewLogFile(); }
    // At the end of the program: disconnects when connected, copies the widths of the log
    // and statistics lists' columns into the settings' width tables (saved with the settings
    // afterwards) and, when a log file exists, appends the statistics summary to it.
    // Idempotent; the destructor calls it too.
    void Shutdown();

    // --- Ports and module detection ---------------------------------------------------------
    static constexpr std::chrono::milliseconds DETECTION_RESULT_TIME{3000};
    static constexpr const char* DETECTING_PORTS_TEXT = "Detecting ports...";
    static constexpr const char* REFRESH_NOTICE = "PLEASE WAIT ... \nDETECTING PORTS !";

    // Rebuilds the port table from the port sources and refills the combo, selecting the
    // entry of m_sComPortNum (see CPortTable::SelectionFor). Runs at start, when the combo
    // drops down, by "&Refresh" and at the start of detection. A port typed into the combo
    // joins the table first. Shows the wait cursor and disables the window meanwhile.
    void RefreshPorts();
    // "&Refresh": RefreshPorts under the please-wait window.
    void RefreshPortsWithNotice();
    // "D&etect", only while disconnected: refreshes, then opens each port, sends the
    // software-version command and waits up to 1.5 s for a telegram (CModuleDetector),
    // showing the progress in the please-wait window; then shows the counts for
    // DETECTION_RESULT_TIME and selects the first port with a module. The user is blocked
    // meanwhile, the window keeps being painted.
    void DetectModules();
    // Where the port table's ports come from; null goes back to the system's (the library
    // and sysfs). Not owned: it must outlive the view or be replaced first. Refreshes.
    void SetPortSources(monitor::CPortSources* sources);
    const monitor::CPortTable& PortTable() const { return m_portTable; }
    CPleaseWaitWindow& PleaseWait() { return *m_pleaseWait; }

    // --- Receiving ----------------------------------------------------------------------------
    // One tick of the 100 ms poll: the engine takes and processes every buffered telegram,
    // then scans the time limits.
    void PollReceiveBuffer();
    // Runs one received telegram through the engine, as the poll does.
    void ProcessTelegram(const TelegramStructure::BasicTelegram& telegram);
    // A telegram the program itself transmitted (UM_TELEGRAM_SENT).
    void ProcessSentTelegram(const TelegramStructure::BasicTelegram& telegram);
    const monitor::ReceiveErrorCounters& ErrorCounters() const {
        return m_session->Engine().ErrorCounters();
    }
    monitor::CMonitorEngine& Engine() { return m_session->Engine(); }
    // Where processed telegrams go on to (sending dialogs, plug-ins); may be null. Not owned.
    void SetHandOver(CTelegramHandOver* handOver);
    // Where the telegrams that passed the filter are published besides the log (the site);
    // may be null. Not owned. Begun at every connect (a refusal is shown and receiving goes
    // on without it), ended at every disconnect.
    void SetPublishSink(monitor::ITelegramPublishSink* sink);
    // Answers, messages, file choosers and desktop actions of the monitor; tests replace the
    // choosers and the desktop actions here.
    CQtMonitorDialogs& Dialogs() { return m_dialogs; }
    CLogFile& LogFile() { return m_session->LogFile(); }
    // The monitoring session this window shows.
    monitor::CMonitorSession& Session() { return *m_session; }

    // --- Log window ---------------------------------------------------------------------------
    CLogList& LogList() { return m_logList; }
    CLogListView& LogView() { return *m_logView; }
    CLogListView& StatView() { return *m_statView; }
    CLogListModel& StatModel() { return m_statModel; }
    CLogListModel& FilterModel();
    CFilterBox& FilterBox() { return *m_filterBox; }
    // Plug-in API: a line of a plug-in (numbered by the monitor; colour 0 picks white or
    // light yellow) and a column of a plug-in, which gets `width`. See CLogList.
    int AddLogLine(const std::vector<std::string>& texts, DWORD colour);
    int AddLogColumn(const std::string& heading, const std::string& toolTip, int width);
    // An "INFO" line in the list only.
    void AddInfoLine(const std::string& text);
    // The context menu of the log list for a cell; the caller shows and deletes it.
    QMenu* CreateLogContextMenu(int line, int column, QWidget* parent);

    // --- Settings and scheduled receiving ------------------------------------------------------
    // "General configuration...": the "Settings" dialog, modal to the window, without blocking
    // the caller (an open one is raised). After OK a changed log line limit empties the log
    // list and restarts its numbering, a changed statistics line limit empties the statistics
    // list, and each list gets its new limit; a changed baud rate is used at the next connect.
    void ShowSettingsDialog();
    CSettingsDialog* SettingsDialog() const;
    // "Start/Stop receiving timer": cancels a pending moment (no dialog); otherwise opens the
    // setup dialog (modal, not blocking), whose accepted moment becomes pending and is shown
    // in "ScheduledTime:".
    void ReceivingTimerCommand();
    CScheduleDialog* ScheduleDialog() const;
    bool IsSchedulePending() const { return m_schedule.IsPending(); }
    const monitor::CReceivingSchedule& Schedule() const { return m_schedule; }
    // The clock of the schedule (tests drive it); null goes back to the system's. Not owned:
    // it must outlive the view or be replaced first.
    void SetScheduleClock(monitor::IClock* clock);
    // Runs while a moment is pending and wakes up at least once a minute (see
    // CReceivingSchedule), so that no interval is long and a clock that jumps is followed.
    const QTimer& ScheduleTimer() const { return m_scheduleTimer; }
    // The schedule timer ran out: when the moment has come, "ScheduledTime:" is reset and the
    // link toggles as by the Connect button; otherwise the timer waits again.
    void OnScheduleTimer();

    // --- Commands -------------------------------------------------------------------------------
    // "Clear Log": empties the log list; the numbering goes on.
    void ClearLog();
    // "Clear Log Window": empties the log list and restarts the numbering.
    void ClearLogWindow();
    // "Clear Log Window  and Statistical measurements".
    void ClearLogWindowAndStatistics();
    // "Clear Stat".
    void ClearStatistics();
    // "Clear &All".
    void ClearAll();
    // "Clear Log File": only while the log file is open (CanClearLogFile).
    void ClearLogFile();
    bool CanClearLogFile() const { return m_session->LogFile().IsOpen(); }
    // "View current logfile ...": once the log file exists (CanViewLogFile). A file that is
    // gone or that the desktop cannot open is reported with its path.
    void ViewCurrentLogFile();
    bool CanViewLogFile() const { return m_session->LogFile().HasFile(); }
    // "Open Logfile path ... " and "Open Statfile path ...": the folder in the file manager.
    // A folder that is gone or that the desktop cannot open is reported with its path.
    void OpenLogFolder();
    void OpenStatFolder();
    // "&Save Stat File As...": only with at least one statistics line (CanSaveStatFile).
    void SaveStatFileAs();
    bool CanSaveStatFile() const { return m_statModel.LineCount() > 0; }
    // "Display error informations": the error report in a message box.
    void ShowErrorInfo();

    // --- Time-limit violations ----------------------------------------------------------------
    // "TViolation options...": the modal options dialog; the actions follow its settings
    // from then on.
    void ShowViolationOptions();
    // The actions of a time-limit violation, as the settings store holds them now (also at
    // start and at every connect).
    void ApplyViolationSettings();
    monitor::CViolationHandler& ViolationHandler() { return m_session->Violations(); }
    // Where click messages go (the program hands in the desktop's windows); null: nowhere.
    // Not owned: it must outlive the view or be replaced first.
    void SetDesktopWindows(monitor::IDesktopWindows* windows);

signals:
    // The link was opened or closed, or the log file or the statistics list changed in a way
    // that may change which menu commands are available.
    void CommandStateChanged();
    // Module detection started (true) or ended (false); it opens the ports itself, so that
    // nothing else may send meanwhile.
    void DetectionRunning(bool running);

protected:
    void customEvent(QEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildFileBox();
    void AddControl(int id, QWidget* widget);
    void SetControlEnabled(int id, bool enabled);
    void SetupLists();
    // Default widths in the list's font (at start, on "Restore", for the module type and for
    // columns inserted later).
    static monitor::CColumnWidthScaler WidthScaler(const CLogListView& list);
    // A log column's default (the module type's width for the columns it sizes) and the
    // width it gets: the one the user set, kept in the settings by column key, else the default.
    int LogDefaultWidth(const monitor::CColumnWidthScaler& scaler, int column) const;
    int LogWidth(const monitor::CColumnWidthScaler& scaler, int column) const;
    monitor::ColumnSizing StatColumn(int column) const;
    int StatWidth(const monitor::CColumnWidthScaler& scaler, int column) const;
    void ApplyLogWidths();
    void ApplyModuleTypeWidths();
    // The widths both lists have now go into the settings' width tables.
    void StoreWidths();
    void SelectModuleType(const QString& name);
    // Refills the combo from the port table and selects `index` (nothing: keeps the edit
    // text). `notify`: the selection counts as the user's (stored in m_sComPortNum).
    void FillPortCombo(std::optional<std::size_t> index, bool notify);
    // A port the user typed into the combo joins the port table.
    void RememberTypedPort();
    void OnLogContextMenu(int line, int column, const QPoint& globalPos);
    void OnStatEditEnded(int line, int column, const std::optional<QString>& text);
    // UM_LINK_STATE of the receiving thread: the gap lines and the status bar text.
    void OnLinkState(WPARAM state, LPARAM moment);
    QString CommentText() const;
    // After the "Settings" dialog: the lists whose line limit changed.
    void ApplyLineLimits(int oldLogLimit, int oldStatLimit);
    void ShowScheduledTime();

    CLinkwell& m_link;
    CSettingsStore& m_settings;
    CMessageService& m_messages;
    CQtNotifyTarget m_notify;
    monitor::CSystemClock m_clock;
    CQtMonitorDialogs m_dialogs;
    // Click messages go nowhere until the program hands in the desktop's windows.
    monitor::CNoDesktopWindows m_noWindows;

    CLogList m_logList;
    CLogListModel m_statModel;
    CLogListView* m_logView = nullptr;
    CLogListView* m_statView = nullptr;
    CFilterBox* m_filterBox = nullptr;
    CPortComboBox* m_portCombo = nullptr;
    QComboBox* m_moduleCombo = nullptr;
    QPushButton* m_connectButton = nullptr;
    CPleaseWaitWindow* m_pleaseWait = nullptr;
    std::map<int, QWidget*> m_controls;
    monitor::CPortTable m_portTable;
    std::unique_ptr<monitor::CPortSources> m_systemPorts;
    monitor::CPortSources* m_portSources = nullptr;

    // Built after the form, whose lists they fill.
    std::unique_ptr<CQtMonitorObserver> m_observer;
    // The link, the log file, the engine and the rest of the session; made after the
    // observer, gone before the notify target.
    std::unique_ptr<monitor::CMonitorSession> m_session;

    QTimer m_pollTimer;
    monitor::CReceivingSchedule m_schedule{m_clock};
    QTimer m_scheduleTimer;
    QPointer<CSettingsDialog> m_settingsDialog;
    QPointer<CScheduleDialog> m_scheduleDialog;
    bool m_bConnected = false;
    bool m_bSwitching = false; // a connect or disconnect is under way
    bool m_bShutDown = false;
    bool m_bHadStatLines = false;
};
