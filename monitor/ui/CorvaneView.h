#pragma once

#include "monitor/ReceiveErrorCounters.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/LogList.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/MessageService.h"
#include "monitor/ui/ModuleType.h"
#include "monitor/ui/MonitorLink.h"
#include "monitor/ui/QtNotifyTarget.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Linkwell.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

class CLogListView;
class CMonitorStatusBar;
class CPleaseWaitWindow;
class QComboBox;
class QMenu;
class QPushButton;

// The telegram monitor form: port and module choice, Connect, the log, statistics and filter
// lists, the clearing and column buttons and the log file options. It opens the module link
// (through CMonitorLink), receives the library's notifications as CNotifyEvents, takes the
// received telegrams from the library's buffer every 100 ms and hands each one to
// ProcessTelegram.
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
    // Lists the library's ports in the port combo and selects the stored port.
    void FillPortList();
    // Shows `device` in the port combo: its entry when listed, else as typed text.
    void PreselectPort(const QString& device);
    QString PortText() const;
    const ModuleType& CurrentModuleType() const { return *m_moduleType; }
    bool IsNewLogFilePending() const { return m_bNewLogFile; }

    // --- Receiving ----------------------------------------------------------------------------
    // One tick of the 100 ms poll: takes every buffered telegram, shows the buffer fill level
    // when it changed and processes each telegram.
    void PollReceiveBuffer();
    // Everything the monitor does with one received telegram. For now: a receive error is
    // counted, any other telegram gets a simple log line.
    void ProcessTelegram(const TelegramStructure::BasicTelegram& telegram);
    // A telegram the program itself transmitted (UM_TELEGRAM_SENT).
    void ProcessSentTelegram(const TelegramStructure::BasicTelegram& telegram);
    const monitor::ReceiveErrorCounters& ErrorCounters() const { return m_errors; }

    // --- Log window ---------------------------------------------------------------------------
    CLogList& LogList() { return m_logList; }
    CLogListView& LogView() { return *m_logView; }
    CLogListModel& StatModel() { return m_statModel; }
    CLogListModel& FilterModel() { return m_filterModel; }
    // Plug-in API: see CLogList::AddLogLine and AddLogColumn; the new column gets `width`.
    int AddLogLine(const std::vector<std::string>& texts, DWORD colour);
    int AddLogColumn(const std::string& heading, const std::string& toolTip, int width);
    void AddInfoLine(const std::string& text);
    // "Clear Log Window": empties the log list and restarts the numbering.
    void ClearLogWindow();
    // The context menu of the log list for a cell; the caller shows and deletes it.
    QMenu* CreateLogContextMenu(int line, int column, QWidget* parent);

protected:
    void customEvent(QEvent* event) override;

private:
    void BuildForm();
    void AddControl(int id, QWidget* widget);
    void SetControlEnabled(int id, bool enabled);
    void SetupLists();
    void ApplyLogWidths();
    void ApplyModuleTypeWidths();
    void SelectModuleType(const QString& name);
    void OnLogContextMenu(int line, int column, const QPoint& globalPos);
    void ShowErrorCount();
    void SetStatusText(int part, const QString& text);
    void SetStatusIcon(int part, bool on);

    CLinkwell& m_link;
    CSettingsStore& m_settings;
    CMessageService& m_messages;
    CQtNotifyTarget m_notify;
    CMonitorLink m_monitorLink;
    QPointer<CMonitorStatusBar> m_statusBar;

    CLogList m_logList;
    CLogListModel m_statModel;
    CLogListModel m_filterModel;
    CLogListView* m_logView = nullptr;
    CLogListView* m_statView = nullptr;
    CLogListView* m_filterView = nullptr;
    QComboBox* m_portCombo = nullptr;
    QComboBox* m_moduleCombo = nullptr;
    QPushButton* m_connectButton = nullptr;
    CPleaseWaitWindow* m_pleaseWait = nullptr;
    std::map<int, QWidget*> m_controls;

    QTimer m_pollTimer;
    bool m_bConnected = false;
    bool m_bNewLogFile = true;
    bool m_bSwitching = false; // a connect or disconnect is under way
    const ModuleType* m_moduleType = &kModuleTypes.front();
    monitor::ReceiveErrorCounters m_errors;
    UINT m_lastBufCount = 0;
};
