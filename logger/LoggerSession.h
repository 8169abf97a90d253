#pragma once
// One run of the headless logger: the window's monitoring session (CMonitorSession: link,
// log file, engine, filter, violations, publishing) fed by the library's receiving thread,
// without any window. It runs the same steps as the window from Connect to the end of the
// program, so that both write the same log file for the same telegrams; what is its own is
// the command line, the console and the time limits of --time-limit.

#include "logger/ConsoleMessages.h"
#include "logger/LoggerObserver.h"
#include "logger/LoggerOptions.h"
#include "logger/PendingLines.h"
#include "logger/QueueNotifyTarget.h"
#include "logger/SilentSenders.h"

#include "monitor/MonitorEngine.h"
#include "monitor/MonitorSession.h"
#include "monitor/NoDesktopWindows.h"
#include "monitor/SettingsStore.h"
#include "monitor/SystemClock.h"

#include "site/publish/SitePublishSink.h"

#include "linkwell/Linkwell.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <unordered_set>

namespace logger {

// Single-threaded: every call on the thread that made the object. The library's receiving
// thread reaches it only through the notify target's queue. The streams must outlive it.
class CLoggerSession {
public:
    // How often the receive buffer is emptied while telegrams arrive: ten times the
    // window's rate, so that the buffer of m_iMaxRawTelBufSize telegrams holds out at well
    // over 200,000 a second. When a tick found nothing, the next comes after IDLE_INTERVAL
    // or with the first telegram, whichever is first: a quiet line costs next to nothing.
    static constexpr std::chrono::milliseconds POLL_INTERVAL{10};
    static constexpr std::chrono::milliseconds IDLE_INTERVAL{100};
    // How often the status line is redrawn.
    static constexpr std::chrono::milliseconds STATUS_INTERVAL{500};
    // How often the log file is looked for where it was made (its folder may be removed).
    static constexpr std::chrono::milliseconds LOG_CHECK_INTERVAL{1000};

    // `errors` gets every message; `notes` (null: none) the start and end notes and, with
    // `statusLine`, the live status line (for a terminal only: it redraws itself in place).
    CLoggerSession(SLoggerOptions options, std::ostream& errors, std::ostream* notes,
                   bool statusLine);
    CLoggerSession(const CLoggerSession&) = delete;
    CLoggerSession& operator=(const CLoggerSession&) = delete;
    // Stops receiving and closes the port without further output, if Run did not.
    ~CLoggerSession();

    // Reads the settings file and applies the options over it, loads the filter file,
    // checks the folders and the publishing settings (--mqtt). EXIT_DONE when ready to run;
    // otherwise EXIT_USAGE after the reason was written to the error stream.
    int Prepare();
    // Creates the log file with its header, opens the port and receives until
    // `stopRequested` returns true (asked every POLL_INTERVAL), the duration passed or
    // `count` telegrams arrived, or, without reconnection, the port went away; then writes
    // what the window writes at Disconnect and at its end, and the statistics file. A port
    // that does not open leaves no log file behind. Port loss and return are told on the
    // error stream as well as in the log file. With --mqtt every telegram that passes the
    // filter is published through the engine's publish sink, as in the window; at the end
    // the publisher stops cleanly (status "offline", up to CSitePublishSink::STOP_GRACE for
    // the queue). Returns an ExitCode:
    // EXIT_LOG_FAILED when a log file write failed, the log file vanished or the statistics
    // file could not be written; EXIT_PORT_LOST for a lost port without reconnection;
    // EXIT_USAGE when the publisher refuses its settings.
    int Run(const std::function<bool()>& stopRequested);

    // --- state, for the program and tests --------------------------------------------------
    std::uint64_t Telegrams() const { return m_session.Source().Taken(); }
    std::string LogFilePath() const { return m_session.LogFile().GetFullPath(); }
    const CSettingsStore& Settings() const { return m_settings; }
    monitor::CMonitorEngine& Engine() { return m_session.Engine(); }
    // The engine's publish sink; null without --mqtt (or before Prepare).
    const site::CSitePublishSink* Publishing() const { return m_publishSink.get(); }
    // The publisher's counters: of the one publishing, after the run of the one that
    // published; all zero without --mqtt.
    site::PublisherCounters PublishCounters() const;

    // The values published with each telegram (see site::ValueDecoder); none by
    // default. Before Run.
    void SetValueDecoder(site::ValueDecoder decoder);

private:
    bool ApplyOptions();
    bool LoadFilter();
    bool PreparePublishing();
    // The values of taught-in senders from the profile file; an empty decoder when the
    // default file is missing (with a note), none when the one named is unusable (with
    // the reason on the error stream).
    std::optional<site::ValueDecoder> ProfileDecoder();
    // Writes the publisher's lines to the error stream.
    void ShowPublishLines();
    // One receive tick; true when it took telegrams.
    bool Tick();
    void HandleMessages();
    void ApplyTimeLimits();
    // Violation lines of --time-limit senders not heard since the start.
    void ReportSilentSenders();
    // True once the port went away while it is not reopened (--no-reconnect); the loss is
    // then written to the log file and told.
    bool PortLostForGood();
    // Tells once when the log file is no longer where it was made.
    void CheckLogFileInPlace(bool now);
    // The distinct sender IDs among the statistics entries.
    std::uint64_t CountSenders();
    // A line on the error stream, also with --quiet.
    void Tell(const std::string& text);
    // Tells once of each problem the window shows only as a status bar icon: a failed log
    // file write and a full receive buffer.
    void ReportProblems();
    void DrawStatus(bool force);
    void EraseStatus();
    void Note(const std::string& text);
    void Finish();

    SLoggerOptions m_options;
    std::ostream& m_errors;
    std::ostream* m_notes;
    bool m_statusLine;
    CSettingsStore m_settings;
    CConsoleMessages m_messages;
    CLinkwell m_link;
    CQueueNotifyTarget m_notify;
    monitor::CSystemClock m_clock;
    CLoggerObserver m_observer;
    // Click messages need a desktop: none are sent.
    monitor::CNoDesktopWindows m_noWindows;
    site::ValueDecoder m_decoder;
    // The publisher's lines wait here for the main loop; they outlive the sink.
    CPendingLines m_publishLines;
    std::unique_ptr<site::CSitePublishSink> m_publishSink;
    std::string m_publishAddress; // the site address, for the console (holds no secret)
    monitor::CMonitorSession m_session;
    CSilentSenders m_silentSenders;

    std::string m_port;
    std::size_t m_statLinesChecked = 0;
    bool m_statusShown = false;
    bool m_reportedWriteError = false;
    bool m_reportedOverflow = false;
    bool m_logFileGone = false;
    bool m_statFileFailed = false;
    std::chrono::steady_clock::time_point m_lastLogCheck{};
    std::unordered_set<DWORD> m_senderIds;
    std::size_t m_entriesCounted = 0;
    bool m_finished = true;
    std::chrono::steady_clock::time_point m_lastStatus{};
    std::deque<SNotifyMessage> m_pending;
};

} // namespace logger
