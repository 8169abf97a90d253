#pragma once
// One run of the headless logger: the monitor engine of the window with its log file, its
// statistics and its filter, fed by the library's receiving thread, without any window. It
// does what the window does from Connect to the end of the program (log file and header,
// port, receive ticks, error summary and footer, statistics summary), so that both write
// the same log file for the same telegrams.

#include "logger/ConsoleMessages.h"
#include "logger/LoggerObserver.h"
#include "logger/LoggerOptions.h"
#include "logger/QueueNotifyTarget.h"
#include "logger/SilentSenders.h"
#include "logger/SitePublishing.h"

#include "monitor/FilterTable.h"
#include "monitor/LinkwellTelegramSource.h"
#include "monitor/LogFile.h"
#include "monitor/LogFileActions.h"
#include "monitor/LogFileSink.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorLink.h"
#include "monitor/SettingsStore.h"
#include "monitor/SystemClock.h"
#include "monitor/ViolationActions.h"
#include "monitor/ViolationHandler.h"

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
    // filter is published as well; at the end the publisher stops cleanly (status
    // "offline", up to CSitePublishing::STOP_GRACE for the queue). Returns an ExitCode:
    // EXIT_LOG_FAILED when a log file write failed, the log file vanished or the statistics
    // file could not be written; EXIT_PORT_LOST for a lost port without reconnection;
    // EXIT_USAGE when the publisher refuses its settings.
    int Run(const std::function<bool()>& stopRequested);

    // --- state, for the program and tests --------------------------------------------------
    std::uint64_t Telegrams() const { return m_source.Taken(); }
    std::string LogFilePath() const { return m_logFile.GetFullPath(); }
    const CSettingsStore& Settings() const { return m_settings; }
    monitor::CMonitorEngine& Engine() { return m_engine; }
    // The publishing to a site; null without --mqtt (or before Prepare).
    const CSitePublishing* Publishing() const { return m_publishing.get(); }

    // The values published with each telegram (see ValueDecoder); none by default. Before
    // Run.
    void SetValueDecoder(ValueDecoder decoder);

private:
    // The buffer of the link, counted, and refused beyond `limit` telegrams (0: no limit).
    class CCountingSource final : public monitor::ITelegramSource {
    public:
        explicit CCountingSource(CLinkwell& link) : m_inner(link) {}
        bool Take(TelegramStructure::BasicTelegram& out, UINT& count) override;
        const std::string& Receiver() const override { return m_inner.Receiver(); }
        void SetLimit(std::uint64_t limit) { m_limit = limit; }
        std::uint64_t Taken() const { return m_taken; }
        bool LimitReached() const { return m_limit != 0 && m_taken >= m_limit; }

    private:
        monitor::CLinkwellTelegramSource m_inner;
        std::uint64_t m_taken = 0;
        std::uint64_t m_limit = 0;
    };

    // Time-limit violations go to the log file; the window's other actions (click message,
    // DTR, beep) need a desktop or a user and are not taken.
    class CViolationLog final : public monitor::IViolationActions {
    public:
        explicit CViolationLog(monitor::CMonitorEngine& engine) : m_engine(engine) {}
        void WriteLog(const std::string& text) override { m_engine.AppendToLog(text); }
        void SendClick(const monitor::ClickTarget&,
                       std::function<void(monitor::ClickResult)>) override {}
        void SetDtr(bool) override {}
        void Beep() override {}

    private:
        monitor::CMonitorEngine& m_engine;
    };

    bool ApplyOptions();
    bool LoadFilter();
    bool PreparePublishing();
    // The values of taught-in senders from the profile file; an empty decoder when the
    // default file is missing (with a note), none when the one named is unusable (with
    // the reason on the error stream).
    std::optional<ValueDecoder> ProfileDecoder();
    // A telegram the engine processed; published when it went to the log.
    void OnProcessed(const TelegramStructure::BasicTelegram& telegram);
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
    CMonitorLink m_monitorLink;
    CCountingSource m_source;
    monitor::CSystemClock m_clock;
    CLogFile m_logFile;
    monitor::CLogFileSink m_logSink;
    CLogFileActions m_logActions;
    CLoggerObserver m_observer;
    monitor::CMonitorEngine m_engine;
    monitor::CFilterTable m_filterTable;
    CViolationLog m_violationLog;
    monitor::CViolationHandler m_violations;
    ValueDecoder m_decoder;
    std::unique_ptr<CSitePublishing> m_publishing;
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
