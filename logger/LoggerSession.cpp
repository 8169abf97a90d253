/*
 * Runs the monitor library's session without a window. Prepare loads the settings file, lays the
 * command-line options over it, loads the filter and sets up publishing; it also fixes the port
 * and module type that Run connects with. Run connects, then loops until a stop request, --count,
 * --duration or a port lost for good, and ends through Finish. Inside the loop m_notify.Wait fills
 * m_pending and HandleMessages drains it, while Tick reads the telegrams and checks the time
 * limits, the log file and the publisher. Every console line first erases the status line so the
 * two never share a terminal line.
 */
#include "logger/LoggerSession.h"

#include "logger/StatusLine.h"

#include "monitor/FilterFile.h"
#include "monitor/ModuleType.h"
#include "monitor/PortGapText.h"
#include "monitor/PortText.h"
#include "monitor/SettingsLocation.h"
#include "monitor/StatFile.h"
#include "monitor/StatisticsReport.h"

#include "profiles/SiteValueDecoder.h"

#include "site/broker/BrokerAddress.h"

#include "linkwell/ErrorCodes.h"
#include "linkwell/LocalTime.h"
#include "linkwell/NotifyTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace logger {

namespace {

// The library's notifications, numbered as the window's.
constexpr UINT kTelegramMessage = monitor::kMsgTelegramBuffered;
// HandleMessages tells pending notifications apart by these numbers; telegram notifications only
// end a wait and are read by Tick.
constexpr UINT kErrorMessage = monitor::kMsgReceiveError;
constexpr UINT kLinkMessage = monitor::kMsgLinkState;

// Falls back to "." when the working folder cannot be determined, so paths built on it stay
// relative instead of failing.
std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

// A relative name is joined to the current folder: "sub/a.ini" run in /home/x becomes
// /home/x/sub/a.ini. An absolute name passes unchanged.
std::string SettingsPath(const std::string& file) {
    std::filesystem::path path(file);
    if (path.is_relative())
        path = std::filesystem::path(CurrentFolder()) / path;
    return path.string();
}

// True only when --settings gave a name other than the default. Naming "Corvane.ini" explicitly
// counts as not named, since the comparison is with a default-built SLoggerOptions.
bool SettingsNamed(const SLoggerOptions& options) {
    return options.settingsFile != SLoggerOptions{}.settingsFile;
}

// Without --settings the logger reads the settings the window would: an installed program
// keeps them in the user's folders unless a Corvane.ini lies in the current folder.
std::string SettingsFile(const SLoggerOptions& options) {
    return SettingsNamed(options) ? SettingsPath(options.settingsFile)
                                  : CSettingsLocation::OfProcess().IniPath();
}

// The base folder follows the same choice as the file: the current folder for a named file, else
// the one the process's settings location picks.
std::string SettingsBaseFolder(const SLoggerOptions& options) {
    return SettingsNamed(options) ? CurrentFolder() : CSettingsLocation::OfProcess().BaseFolder();
}

} // namespace

// The status line is only possible with a notes stream. The session gets references to the link,
// settings, clock and observer members, with m_messages standing in all three message roles. It
// runs every posted call at once in the calling thread.
CLoggerSession::CLoggerSession(SLoggerOptions options, std::ostream& errors, std::ostream* notes,
                               bool statusLine)
    : m_options(std::move(options)), m_errors(errors), m_notes(notes),
      m_statusLine(statusLine && notes != nullptr),
      m_settings(SettingsFile(m_options), SettingsBaseFolder(m_options)), m_messages(errors),
      m_notify(kTelegramMessage),
      m_session(
          {m_link, m_settings, m_clock, m_messages, m_messages, m_messages, m_observer},
          m_noWindows, {}, [](std::function<void()> call) { call(); },
          // Violations go to the log file; the window's other actions need a desktop
          // or a user and are not taken.
          [] {
              // Only the log action is switched on; every other field keeps ViolationSettings'
              // default.
              monitor::ViolationSettings violations;
              violations.addLog = true;
              return violations;
          }),
      m_silentSenders(m_options.timeLimits) {
    // Any message shown through m_messages first erases the status line.
    m_messages.SetBeforeMessage([this] { EraseStatus(); });
}

// Also reached when Run never got to Finish, for example after Prepare failed.
CLoggerSession::~CLoggerSession() {
    m_session.ShutdownLink();
}

// --- preparing -----------------------------------------------------------------------------

int CLoggerSession::Prepare() {
    // Loaded first because ApplyOptions overwrites fields of these settings. A missing file that
    // was not named leaves the defaults.
    const CIniFile::LoadStatus loaded = m_settings.LoadAll();
    // The window starts on defaults without a settings file; a file named on purpose must
    // be there.
    const bool named = SettingsNamed(m_options);
    // A user folder that cannot be created is only reported; Prepare goes on.
    std::string error;
    // The default log folder of an installed logger lies in the user's data folder.
    if (!named && !CSettingsLocation::OfProcess().CreateFolders(error))
        m_errors << CConsoleMessages::kProgram << ": " << error << "\n";
    // Exit code 2 on a read error, and on a missing file only when --settings named it.
    if (loaded == CIniFile::LoadStatus::Error ||
        (loaded == CIniFile::LoadStatus::NotFound && named)) {
        m_errors << CConsoleMessages::kProgram << ": cannot read the settings file '"
                 << m_settings.GetIniPath() << "'\n";
        return EXIT_USAGE;
    }
    // The first failing step skips the rest, and each failure means exit code 2.
    if (!ApplyOptions() || !LoadFilter() || !PreparePublishing())
        return EXIT_USAGE;
    return EXIT_DONE;
}

// The session is detached from the old sink before that sink is destroyed, so it never holds a
// dead pointer. Without --mqtt, publishing stays off.
bool CLoggerSession::PreparePublishing() {
    m_session.SetPublishSink(nullptr);
    m_publishSink.reset();
    if (m_options.mqttUrl.empty())
        return true;
    std::string error;
    std::optional<site::PublisherOptions> settings = site::CCommandLinePublishOptions::Resolve(
        CLoggerOptions::PublishCommandLine(m_options), &error);
    if (!settings) {
        m_errors << CConsoleMessages::kProgram << ": " << error << '\n';
        return false;
    }
    // A decoder that is already set, from SetValueDecoder or an earlier call, is kept and the
    // profiles are not loaded again.
    if (!m_decoder) {
        std::optional<site::ValueDecoder> decoder = ProfileDecoder();
        if (!decoder)
            return false;
        m_decoder = std::move(*decoder);
    }
    // The sink's broker lines are collected in m_publishLines and printed by ShowPublishLines from
    // the loop and from Finish.
    m_publishAddress = site::CBrokerAddress::Format(settings->connection.address);
    m_publishSink = std::make_unique<site::CSitePublishSink>(
        std::move(*settings), [this](const std::string& line) { m_publishLines.Add(line); });
    m_publishSink->SetValueDecoder(m_decoder);
    m_session.SetPublishSink(m_publishSink.get());
    return true;
}

// Returns nothing only when a file named by --mqtt-profiles fails to load. A failing default file
// yields an empty decoder, so publishing still goes on.
std::optional<site::ValueDecoder> CLoggerSession::ProfileDecoder() {
    const bool named = !m_options.mqttProfiles.empty();
    const std::string path =
        named ? m_options.mqttProfiles : CSettingsLocation::FindProgramFile("profiles.xml");
    // Shared, so the returned function keeps the decoder alive after this call returns.
    auto decoder = std::make_shared<CSiteValueDecoder>();
    std::string error;
    if (!decoder->Load(path, &error)) {
        // A file asked for by name must be there; without the default one the telegrams
        // still go out, only without values.
        if (named) {
            m_errors << CConsoleMessages::kProgram << ": --mqtt-profiles: " << error << '\n';
            return std::nullopt;
        }
        Note("published telegrams carry no decoded values: " + error);
        return site::ValueDecoder();
    }
    return site::ValueDecoder(
        [decoder](const TelegramStructure::BasicTelegram& t) { return decoder->Decode(t); });
}

// Also passed to a sink that already exists, so a call before or after PreparePublishing has the
// same effect.
void CLoggerSession::SetValueDecoder(site::ValueDecoder decoder) {
    m_decoder = std::move(decoder);
    if (m_publishSink)
        m_publishSink->SetValueDecoder(m_decoder);
}

// All counters are zero without publishing.
site::PublisherCounters CLoggerSession::PublishCounters() const {
    return m_publishSink ? m_publishSink->LatestCounters() : site::PublisherCounters{};
}

// Each option that was given overwrites its settings field, and absent ones keep the file's value.
// A failure prints one line and returns false at once; fields changed before it stay changed.
bool CLoggerSession::ApplyOptions() {
    const SLoggerOptions& o = m_options;
    const auto fail = [this](const std::string& text) {
        m_errors << CConsoleMessages::kProgram << ": " << text << '\n';
        return false;
    };
    if (o.port)
        m_settings.m_sComPortNum = *o.port;
    if (o.baud) {
        // The settings keep the rate's position in BAUD_RATES, not the rate itself: a rate that is
        // the third entry is stored as 2.
        const auto& rates = CMonitorLink::BAUD_RATES;
        const auto it = std::find(rates.begin(), rates.end(), *o.baud);
        if (it == rates.end())
            return fail("baud rate " + std::to_string(*o.baud) + " is not offered; see --help");
        m_settings.m_iUsedSerialBaudRateIndex = static_cast<int>(it - rates.begin());
    }
    // Stored as 1 or 0 in the integer settings field; the same holds for m_bAutoReconnect below.
    if (o.csv)
        m_settings.m_bFileExcel = *o.csv ? 1 : 0;
    const std::string moduleTypes = CLoggerOptions::ModuleTypeNames(", ");
    if (o.module) {
        if (!monitor::FindModuleType(*o.module))
            return fail("unknown module type '" + *o.module + "' for --module; the types are " +
                        moduleTypes);
        m_settings.m_sReceiverType = *o.module;
    }
    // A type the settings file names must be known as well: another would change how every
    // frame is read without anyone noticing.
    if (!monitor::FindModuleType(m_settings.m_sReceiverType))
        return fail("unknown module type '" + m_settings.m_sReceiverType +
                    "' in m_sReceiverType of the settings file '" + m_settings.GetIniPath() +
                    "'; the types are " + moduleTypes + " (or name one with --module)");
    // Two checks, so the message tells a missing folder from a file. A failing status query counts
    // as a missing folder.
    if (o.logDir) {
        std::error_code ec;
        if (!std::filesystem::exists(*o.logDir, ec))
            return fail("log folder '" + *o.logDir + "' does not exist; create it or name another");
        if (!std::filesystem::is_directory(*o.logDir, ec))
            return fail("log folder '" + *o.logDir + "' is a file, not a folder");
        m_settings.m_sLogFilePath = *o.logDir;
    }
    if (o.reconnect)
        m_settings.m_bAutoReconnect = *o.reconnect ? 1 : 0;
    // Only the folder is checked here; a bare file name has an empty parent and lands in the
    // current folder. The file is written in Finish.
    if (!o.statFile.empty()) {
        const std::filesystem::path folder = std::filesystem::path(o.statFile).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            return fail("the folder of the statistics file '" + o.statFile + "' does not exist");
    }
    // The port comes from --port or from the settings file, and its combo-box text is cut down to
    // the port name that Run connects to.
    if (m_settings.m_sComPortNum.empty())
        return fail("no port: name one with --port");
    m_port = monitor::PortNameFromComboText(m_settings.m_sComPortNum);

    // The settings are complete only now, so the session, the module type and the --count limit (0
    // meaning none) are applied here.
    m_session.ApplySettings();
    m_session.Engine().SelectModuleType(m_settings.m_sReceiverType);
    m_session.Source().SetLimit(o.count);
    // When the device named in the settings cannot be initialised, the first device kind listed is
    // tried.
    CStringArray kinds;
    m_link.EnumDevices(kinds);
    if (!m_link.InitDevice(m_settings.m_sDevice) && !m_link.InitDevice(kinds.front()))
        return fail("no device back end");
    return true;
}

// Without --filter there is nothing to load. Each read status becomes a phrase after the file
// name, and the table is changed only when the read is Ok.
bool CLoggerSession::LoadFilter() {
    if (m_options.filterFile.empty())
        return true;
    const monitor::FilterFileContent content = monitor::CFilterFile::Read(m_options.filterFile);
    const char* problem = nullptr;
    switch (content.status) {
    case monitor::FilterFileStatus::Ok:
        break;
    case monitor::FilterFileStatus::OpenFailed:
        problem = "cannot be read";
        break;
    case monitor::FilterFileStatus::BadMarker:
        problem = "is no filter file (its first word is not <<CorvaneFilter>>)";
        break;
    case monitor::FilterFileStatus::BadMode:
        problem = "names neither \"allow\" nor \"block\"";
        break;
    case monitor::FilterFileStatus::Incomplete:
        problem = "is incomplete";
        break;
    }
    if (problem) {
        m_errors << CConsoleMessages::kProgram << ": filter file '" << m_options.filterFile << "' "
                 << problem << '\n';
        return false;
    }
    // Bad values show up only as messages raised while the table is applied, so the message count
    // before and after decides.
    const int before = m_messages.MessageCount();
    m_session.FilterTable().ApplyLoaded(content.block, content.cells, m_options.filterFile,
                                        &content.lines);
    // An invalid value was reported and would silently let other telegrams through.
    return m_messages.MessageCount() == before;
}

// --- running -------------------------------------------------------------------------------

int CLoggerSession::Run(const std::function<bool()>& stopRequested) {
    // Run relies on the port and module type that Prepare set.
    monitor::CMonitorSession::SConnectRequest request;
    request.port = m_port;
    request.moduleType = m_settings.m_sReceiverType;
    request.target = &m_notify;
    request.messages = {kTelegramMessage, kErrorMessage, kLinkMessage, ETelegramNotice::EachBatch};
    // A publisher that cannot start is a fault of the command line: nothing is received.
    request.publishingRequired = true;
    // Notes the broker address and the receiver name once publishing has started.
    request.publishingBegun = [this] {
        Note("publishing to " + m_publishAddress + " as receiver \"" + m_publishSink->Receiver() +
             "\"");
    };
    // A refused publisher gives exit code 2 and a failed log file gives 1. A failed port gives 2
    // only for a name no back end accepts, and 1 otherwise.
    const monitor::CMonitorSession::SConnectResult connected = m_session.Connect(request);
    switch (connected.outcome) {
    case monitor::CMonitorSession::EConnect::Connected:
        break;
    case monitor::CMonitorSession::EConnect::PublishingRefused:
        m_errors << CConsoleMessages::kProgram << ": --mqtt: " << connected.publishError << '\n';
        return EXIT_USAGE;
    case monitor::CMonitorSession::EConnect::LogFileFailed:
        return EXIT_START_FAILED;
    case monitor::CMonitorSession::EConnect::PortFailed:
        // A name no back end takes is a fault of the command line or the settings.
        return m_session.Link().OpenError() == SERIAL_ERR_PORT_NAME ? EXIT_USAGE
                                                                    : EXIT_START_FAILED;
    }
    // Lets Finish do its work once for this run.
    m_finished = false;
    Note("receiving on " + m_port + ", log file " + m_session.LogFile().GetFullPath());

    using Clock = std::chrono::steady_clock;
    // One starting time serves --duration and the silent-sender timers.
    const auto start = Clock::now();
    m_silentSenders.Start(start);
    m_lastLogCheck = start;
    const auto duration = std::chrono::duration<double>(m_options.durationSeconds);
    bool busy = true;
    bool portLost = false;
    // Each turn checks the stop request, the --count limit and --duration, then waits, handles
    // notifications, ticks, and ends the run when the port is lost for good.
    while (!stopRequested() && !m_session.Source().LimitReached()) {
        if (m_options.durationSeconds > 0 && Clock::now() - start >= duration)
            break;
        // busy is what the previous Tick returned, whether new telegrams arrived; it chooses the
        // shorter poll interval over the idle one.
        m_notify.Wait(busy ? POLL_INTERVAL : IDLE_INTERVAL, m_pending, !busy);
        HandleMessages();
        busy = Tick();
        if (PortLostForGood()) {
            portLost = true;
            break;
        }
    }
    // Runs on every way out of the loop, before the final counters are read.
    Finish();
    std::string published;
    if (m_publishSink) {
        const site::PublisherCounters counters = m_publishSink->LatestCounters();
        published = ", published " + std::to_string(counters.published) + ", dropped " +
                    std::to_string(counters.dropped);
    }
    Note("ended: " + std::to_string(Telegrams()) + " telegrams" + published + ", log file " +
         m_session.LogFile().GetFullPath() + (m_logFileGone ? " (gone)" : ""));
    // A log, statistics or vanished-file failure outranks a lost port: exit code 3 wins over 4,
    // and 4 wins over 0.
    if (m_session.Engine().LogWriteError() || m_logFileGone || m_statFileFailed)
        return EXIT_LOG_FAILED;
    return portLost ? EXIT_PORT_LOST : EXIT_DONE;
}

// True only with reconnection off and the link reporting the port lost.
bool CLoggerSession::PortLostForGood() {
    // With reconnection the library reopens the port and tells through the link message.
    if (m_settings.m_bAutoReconnect != 0 || !m_link.IsPortLost())
        return false;
    // What arrived before the loss belongs before its line.
    m_session.Tick();
    // The end line and the console message carry the same moment from the session clock.
    const SYSTEMTIME at = m_clock.Now();
    m_session.Engine().AppendToLog(monitor::CPortGapText::EndLine(at, m_port));
    Tell("port " + m_port + " lost at " + monitor::CPortGapText::Moment(at) +
         "; it is not reopened (--no-reconnect), so receiving ends");
    return true;
}

// Goes to the error stream even without a notes stream, and is flushed so it shows at once.
void CLoggerSession::Tell(const std::string& text) {
    EraseStatus();
    m_errors << CConsoleMessages::kProgram << ": " << text << '\n' << std::flush;
}

// Checks at most once per LOG_CHECK_INTERVAL unless now is set. Once the file is found gone the
// flag stays set, and the check is never made again.
void CLoggerSession::CheckLogFileInPlace(bool now) {
    if (m_logFileGone)
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - m_lastLogCheck < LOG_CHECK_INTERVAL)
        return;
    m_lastLogCheck = time;
    if (m_session.LogFile().IsInPlace())
        return;
    m_logFileGone = true;
    m_messages.ShowMessage("The log file '" + m_session.LogFile().GetFullPath() +
                               "' is gone (deleted or moved, or its folder removed): what is "
                               "received is no longer kept in it; receiving goes on (exit "
                               "code 3 at the end).",
                           CLogFileActions::CAPTION_LOG_ERROR, monitor::MessageIcon::Warning);
}

// Returns whether the telegram count grew during this tick, which sets the next wait in Run.
bool CLoggerSession::Tick() {
    const std::uint64_t before = Telegrams();
    m_session.Tick();
    ApplyTimeLimits();
    ReportSilentSenders();
    ReportProblems();
    CheckLogFileInPlace(false);
    ShowPublishLines();
    DrawStatus(false);
    return Telegrams() != before;
}

// Telegram notifications are popped without action here; Tick reads the telegrams.
void CLoggerSession::HandleMessages() {
    while (!m_pending.empty()) {
        const SNotifyMessage m = m_pending.front();
        m_pending.pop_front();
        if (m.message == kErrorMessage) {
            m_session.Engine().OnReceiveError(m.wParam);
        } else if (m.message == kLinkMessage) {
            const monitor::CMonitorSession::SLinkChange change =
                m_session.OnLinkState(m.wParam, m.lParam);
            // A line is printed only when the link state really changed, but the status is redrawn
            // after every link message.
            if (change.changed)
                Tell(
                    "port " + m_port + (change.lost ? " lost at " : " back at ") +
                    monitor::CPortGapText::Moment(change.at) +
                    (change.lost ? "; reopening it as soon as it is back" : "; receiving goes on"));
            DrawStatus(true);
        }
    }
}

// m_statLinesChecked makes sure each statistics line is visited only once. A new line whose ID has
// a --time-limit gets that limit edited in, as in the window, and the sender counts as heard.
void CLoggerSession::ApplyTimeLimits() {
    if (m_options.timeLimits.empty())
        return;
    monitor::CMonitorEngine& engine = m_session.Engine();
    monitor::CStatLines& lines = engine.StatLines();
    const auto& all = lines.Lines();
    for (; m_statLinesChecked < all.size(); ++m_statLinesChecked) {
        const monitor::StatLine& line = all[m_statLinesChecked];
        for (const auto& [id, limit] : m_options.timeLimits)
            if (line.id == id) {
                lines.EditTimeLimit(static_cast<int>(m_statLinesChecked), std::to_string(limit),
                                    engine.Statistics(), m_messages);
                m_silentSenders.Heard(id);
            }
    }
}

// Each sender that the silent-sender tracker finds overdue gets a violation line in the log, built
// from an entry holding only the ID, the limit and the elapsed time.
void CLoggerSession::ReportSilentSenders() {
    if (m_options.timeLimits.empty())
        return;
    const std::vector<SSilentViolation> due = m_silentSenders.Due(std::chrono::steady_clock::now());
    if (due.empty())
        return;
    const SYSTEMTIME now = m_clock.Now();
    for (const SSilentViolation& v : due) {
        // Nothing was heard: no choice and no status byte to name.
        monitor::StatEntry entry;
        entry.m_id = v.id;
        entry.m_timeLimit = v.limitMs;
        entry.m_elapsedSinceLast = v.elapsedMs;
        m_session.Engine().AppendToLog(monitor::CViolationHandler::FormatLogLine(entry, now));
    }
}

// std::exchange sets each flag and returns its old value, so each problem is shown at most once
// per session.
void CLoggerSession::ReportProblems() {
    const monitor::CMonitorEngine& engine = m_session.Engine();
    if (engine.LogWriteError() && !std::exchange(m_reportedWriteError, true))
        m_messages.ShowMessage("Writing the log file '" + m_session.LogFile().GetFullPath() +
                                   "' failed; receiving goes on (exit code 3 at the end).",
                               CLogFileActions::CAPTION_LOG_ERROR, monitor::MessageIcon::Warning);
    if (engine.ErrorCounters().m_errOverrun > 0 && !std::exchange(m_reportedOverflow, true))
        m_messages.ShowMessage("The receive buffer of " +
                                   std::to_string(m_settings.m_iMaxRawTelBufSize) +
                                   " telegrams was full: telegrams were dropped (see the error "
                                   "summary at the end of the log file).",
                               monitor::kProgramName, monitor::MessageIcon::Warning);
}

// Runs once per run. It disconnects with the comment, shuts down to get the summary, checks the
// log file again, waits for the publisher and prints its last lines, then appends the summary to
// --stat-file.
void CLoggerSession::Finish() {
    if (std::exchange(m_finished, true))
        return;
    EraseStatus();
    // As the window's Disconnect, then its end.
    m_session.Disconnect(m_port, m_options.comment);
    const std::string summary = m_session.Shutdown();
    CheckLogFileInPlace(true);
    if (m_publishSink) {
        m_publishSink->WaitStopped();
        ShowPublishLines();
    }
    if (m_options.statFile.empty())
        return;
    // Cleared so that a failure which leaves errno alone prints no stale reason.
    errno = 0;
    if (monitor::CStatFile::Append(m_options.statFile, summary) !=
        monitor::StatFileResult::Written) {
        const int reason = errno;
        m_statFileFailed = true;
        m_messages.ShowMessage(
            "The statistics file '" + m_options.statFile + "' could not be written" +
                (reason != 0 ? std::string(": ") + std::strerror(reason) : "") + " (exit code 3).",
            CLogFileActions::CAPTION_LOG_ERROR, monitor::MessageIcon::Warning);
    }
}

// Prints the broker lines collected since the last call, erasing the status line first.
void CLoggerSession::ShowPublishLines() {
    if (!m_publishSink)
        return;
    const std::vector<std::string> lines = m_publishLines.Take();
    if (lines.empty())
        return;
    EraseStatus();
    for (const std::string& line : lines)
        m_errors << CConsoleMessages::kProgram << ": broker: " << line << '\n';
    m_errors << std::flush;
}

// --- status line ---------------------------------------------------------------------------

void CLoggerSession::DrawStatus(bool force) {
    // Redraws at most once per STATUS_INTERVAL, unless forced or nothing is on screen yet.
    if (!m_statusLine)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && m_statusShown && now - m_lastStatus < STATUS_INTERVAL)
        return;
    m_lastStatus = now;
    SStatusValues values;
    values.telegrams = Telegrams();
    values.senders = CountSenders();
    const monitor::CMonitorEngine& engine = m_session.Engine();
    values.errors = engine.ErrorCounters().Sum();
    values.bufferFill = engine.LastBufCount();
    // A negative buffer size in the settings shows as a limit of 0.
    values.bufferLimit = static_cast<std::uint64_t>(std::max(m_settings.m_iMaxRawTelBufSize, 0));
    values.portLost = engine.IsPortLost();
    if (m_publishSink) {
        const site::PublisherCounters counters = m_publishSink->LatestCounters();
        values.publishing = true;
        values.published = counters.published;
        values.dropped = counters.dropped;
        values.queued = counters.queued;
        values.brokerConnected = counters.connected;
    }
    *m_notes << CStatusLine::Redraw(values) << std::flush;
    m_statusShown = true;
}

// Counts distinct sender IDs step by step: m_entriesCounted remembers how many entries were read.
// A list shorter than before restarts the count from scratch.
std::uint64_t CLoggerSession::CountSenders() {
    const auto& entries = m_session.Engine().Statistics().Entries();
    if (entries.size() < m_entriesCounted) {
        m_senderIds.clear();
        m_entriesCounted = 0;
    }
    for (; m_entriesCounted < entries.size(); ++m_entriesCounted)
        m_senderIds.insert(entries[m_entriesCounted].m_id);
    return m_senderIds.size();
}

// Erases only a line that is on screen, and marks it gone so the next DrawStatus draws it again
// without waiting.
void CLoggerSession::EraseStatus() {
    if (!m_statusLine || !std::exchange(m_statusShown, false))
        return;
    *m_notes << CStatusLine::Erase() << std::flush;
}

// Without a notes stream, notes are dropped.
void CLoggerSession::Note(const std::string& text) {
    if (!m_notes)
        return;
    EraseStatus();
    *m_notes << CConsoleMessages::kProgram << ": " << text << '\n' << std::flush;
}

} // namespace logger
