#pragma once
// One monitoring session: the module link, the receive buffer it is read from, the log file
// and its actions, the monitor engine, the filter table, the time-limit violation handler
// and the start and end of publishing. It runs the steps connect -> tick -> disconnect ->
// shutdown and writes the log file; the window and the logger each hold one and only show
// or print what it decided, so both write the same log file for the same telegrams.
//
// What needs a desktop or a console comes in from the holder: message boxes and file
// choosers (the interfaces below), the observer that shows the lists and the status bar,
// the desktop's windows for click messages, the beep and the hand-back of click results.

#include "monitor/Clock.h"
#include "monitor/CountingTelegramSource.h"
#include "monitor/DesktopWindows.h"
#include "monitor/FilterTable.h"
#include "monitor/LogFile.h"
#include "monitor/LogFileActions.h"
#include "monitor/LogFileSink.h"
#include "monitor/MonitorDialogs.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorLink.h"
#include "monitor/MonitorObserver.h"
#include "monitor/MonitorViolationActions.h"
#include "monitor/SettingsStore.h"
#include "monitor/TelegramPublishSink.h"
#include "monitor/ViolationHandler.h"

#include "linkwell/Linkwell.h"
#include "linkwell/NotifyTarget.h"

#include <functional>
#include <string>
#include <string_view>

namespace monitor {

// The holder's parts the session works with. Each must outlive the session.
struct SMonitorSessionParts {
    CLinkwell& link;
    CSettingsStore& settings;
    IClock& clock;
    CMessageService& messages;  // failures of opening and closing the port
    CLogFileUi& logFileUi;      // log file messages, questions and choosers
    IMonitorDialogs& dialogs;   // filter table messages, a failed footer write
    IMonitorObserver& observer; // what the engine shows
};

// Single-threaded: every call on the thread that made the object (the user-interface thread
// of the window, the main loop of the logger). The library's receiving thread reaches the
// holder only through the notify target given to Connect.
class CMonitorSession {
public:
    // The time-limit violation actions of a connect: asked for at construction and at
    // every connect.
    using ViolationSettingsSource = std::function<ViolationSettings()>;

    struct SConnectRequest {
        std::string_view port;       // combo text or bare device name (see CMonitorLink::Open)
        std::string_view moduleType; // becomes the current one
        CNotifyTarget* target = nullptr;
        CMonitorLink::SNotifyMessages messages{};
        // True: a publish sink that refuses to begin ends the connect before the log file is
        // made or the port opened. False: the refusal is told in the result and receiving
        // goes on without publishing.
        bool publishingRequired = false;
        // Called once the publish sink began, before the log file is made (required
        // publishing only).
        std::function<void()> publishingBegun;
    };

    enum class EConnect { Connected, PublishingRefused, LogFileFailed, PortFailed };
    struct SConnectResult {
        EConnect outcome = EConnect::Connected;
        // Why publishing did not begin; empty when it began or is not asked for.
        std::string publishError;
    };

    // A change of the link state the receiving thread told (see OnLinkState).
    struct SLinkChange {
        bool lost = false;    // false: the port is back
        bool changed = false; // false: the engine was already in that state
        SYSTEMTIME at{};      // local time of the change
    };

    // Applies the violation settings; the engine sends its violations to the handler.
    CMonitorSession(const SMonitorSessionParts& parts, IDesktopWindows& windows,
                    CMonitorViolationActions::Beeper beep, CClickWorker::Post post,
                    ViolationSettingsSource violationSettings);
    CMonitorSession(const CMonitorSession&) = delete;
    CMonitorSession& operator=(const CMonitorSession&) = delete;
    // Ends the link without messages (ShutdownLink) when the holder did not.
    ~CMonitorSession();

    // --- the steps ------------------------------------------------------------------------
    // Takes the settings as loaded: the log folder is checked (one that does not exist falls
    // back to the current folder), the command name table m_sCmdFilePath is loaded (found
    // beside the program when the current folder has none) and the violation settings are
    // applied. Before the first Connect, once the settings are final.
    void ApplySettings();
    // Makes the log file with its header at the first connect of the run, opens the port
    // with the receiving thread and starts the engine on `moduleType`; then the violation
    // settings are taken anew and publishing begins (see SConnectRequest). When the port
    // does not open, a log file made by this call is removed again (it would hold only its
    // header) and the reason has been shown through the messages. Nothing is connected
    // unless the outcome is Connected.
    SConnectResult Connect(const SConnectRequest& request);
    // One receive tick: every buffered telegram through the engine, then the time-limit
    // scan.
    void Tick();
    // The link state the receiving thread posted (wParam ELinkState of linkwell/NotifyTarget.h,
    // lParam the moment in ms since 1970 UTC): a loss takes what arrived before it first,
    // then the gap line; a return closes the gap. Only while connected.
    SLinkChange OnLinkState(WPARAM state, LPARAM moment);
    // Stops receiving and closes the port, takes what is left in the buffer, ends
    // publishing, then writes the error summary and the footer (with `comment` and the
    // filter's line). Nothing while not connected.
    void Disconnect(std::string_view port, std::string_view comment);
    // The end of the run (after Disconnect): the statistics summary goes to the log file
    // when one was made, and the file is closed. Returns the summary (empty without a log
    // file). Idempotent: later calls return an empty text.
    std::string Shutdown();
    // Stops the receiving thread and closes the port without messages or the notify target;
    // before the notify target goes away. Idempotent.
    void ShutdownLink();

    // --- state ----------------------------------------------------------------------------
    bool IsConnected() const { return m_connected; }
    const std::string& Port() const { return m_link.Port(); }
    // The statistics summary as it would be written now.
    std::string StatSummary() const;
    // Where every radio telegram that passed the filter goes besides the log; may be null.
    // Not owned. Begun at every connect, ended at every disconnect (a sink replaced while
    // connected is ended first).
    void SetPublishSink(ITelegramPublishSink* sink);
    ITelegramPublishSink* PublishSink() const { return m_publishSink; }
    // The violation settings from the source anew.
    void ApplyViolationSettings();

    CMonitorEngine& Engine() { return m_engine; }
    const CMonitorEngine& Engine() const { return m_engine; }
    CMonitorLink& Link() { return m_link; }
    CCountingTelegramSource& Source() { return m_source; }
    const CCountingTelegramSource& Source() const { return m_source; }
    CLogFile& LogFile() { return m_logFile; }
    const CLogFile& LogFile() const { return m_logFile; }
    CLogFileActions& LogActions() { return m_logActions; }
    CFilterTable& FilterTable() { return m_filterTable; }
    CViolationHandler& Violations() { return m_violations; }
    CMonitorViolationActions& ViolationActions() { return m_violationActions; }

private:
    CSettingsStore& m_settings;
    IMonitorDialogs& m_dialogs;
    CMonitorLink m_link;
    CCountingTelegramSource m_source;
    CLogFile m_logFile;
    CLogFileSink m_logSink;
    CLogFileActions m_logActions;
    CMonitorEngine m_engine;
    CFilterTable m_filterTable;
    ViolationSettingsSource m_violationSettings;
    CMonitorViolationActions m_violationActions;
    CViolationHandler m_violations;
    ITelegramPublishSink* m_publishSink = nullptr;
    bool m_connected = false;
    bool m_shutDown = false;
};

} // namespace monitor
