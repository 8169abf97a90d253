#include "logger/LoggerSession.h"

#include "logger/PublishSettings.h"
#include "logger/StatusLine.h"

#include "monitor/FilterFile.h"
#include "monitor/ModuleType.h"
#include "monitor/PortGapText.h"
#include "monitor/PortText.h"
#include "monitor/SettingsLocation.h"
#include "monitor/StatFile.h"
#include "monitor/StatisticsReport.h"

#include "profiles/SiteValueDecoder.h"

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
constexpr UINT kErrorMessage = monitor::kMsgReceiveError;
constexpr UINT kLinkMessage = monitor::kMsgLinkState;

std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

std::string SettingsPath(const std::string& file) {
    std::filesystem::path path(file);
    if (path.is_relative())
        path = std::filesystem::path(CurrentFolder()) / path;
    return path.string();
}

bool SettingsNamed(const SLoggerOptions& options) {
    return options.settingsFile != SLoggerOptions{}.settingsFile;
}

// Without --settings the logger reads the settings the window would: an installed program
// keeps them in the user's folders unless a Corvane.ini lies in the current folder.
std::string SettingsFile(const SLoggerOptions& options) {
    return SettingsNamed(options) ? SettingsPath(options.settingsFile)
                                  : CSettingsLocation::OfProcess().IniPath();
}

std::string SettingsBaseFolder(const SLoggerOptions& options) {
    return SettingsNamed(options) ? CurrentFolder() : CSettingsLocation::OfProcess().BaseFolder();
}

// The kinds the engine filters, counts and logs as radio telegrams.
bool IsRadioKind(int kind) {
    return (kind >= 0 && kind <= 3) || kind == 6;
}

SYSTEMTIME LocalTimeOfMoment(LPARAM msSince1970) {
    return linkwell::ToLocalTime(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(static_cast<std::int64_t>(msSince1970))));
}

} // namespace

bool CLoggerSession::CCountingSource::Take(TelegramStructure::BasicTelegram& out, UINT& count) {
    if (LimitReached()) {
        count = 0;
        return false;
    }
    const bool got = m_inner.Take(out, count);
    if (got)
        ++m_taken;
    return got;
}

CLoggerSession::CLoggerSession(SLoggerOptions options, std::ostream& errors, std::ostream* notes,
                               bool statusLine)
    : m_options(std::move(options)), m_errors(errors), m_notes(notes),
      m_statusLine(statusLine && notes != nullptr),
      m_settings(SettingsFile(m_options), SettingsBaseFolder(m_options)), m_messages(errors),
      m_notify(kTelegramMessage), m_monitorLink(m_link, m_settings, m_messages), m_source(m_link),
      m_logFile(m_settings), m_logSink(m_logFile),
      m_logActions(m_logFile, m_settings, m_messages, monitor::kProgramName),
      m_engine(m_clock, m_settings, m_logSink, m_observer),
      m_filterTable(m_engine.Statistics().Filter(), m_messages), m_violationLog(m_engine),
      m_violations(m_violationLog), m_silentSenders(m_options.timeLimits) {
    m_messages.SetBeforeMessage([this] { EraseStatus(); });
    m_observer.SetProcessedHandler(
        [this](const TelegramStructure::BasicTelegram& telegram) { OnProcessed(telegram); });
}

CLoggerSession::~CLoggerSession() {
    m_monitorLink.Shutdown();
}

// --- preparing -----------------------------------------------------------------------------

int CLoggerSession::Prepare() {
    const CIniFile::LoadStatus loaded = m_settings.LoadAll();
    // The window starts on defaults without a settings file; a file named on purpose must
    // be there.
    const bool named = SettingsNamed(m_options);
    std::string error;
    // The default log folder of an installed logger lies in the user's data folder.
    if (!named && !CSettingsLocation::OfProcess().CreateFolders(error))
        m_errors << CConsoleMessages::kProgram << ": " << error << "\n";
    if (loaded == CIniFile::LoadStatus::Error ||
        (loaded == CIniFile::LoadStatus::NotFound && named)) {
        m_errors << CConsoleMessages::kProgram << ": cannot read the settings file '"
                 << m_settings.GetIniPath() << "'\n";
        return EXIT_USAGE;
    }
    if (!ApplyOptions() || !LoadFilter() || !PreparePublishing())
        return EXIT_USAGE;
    return EXIT_DONE;
}

bool CLoggerSession::PreparePublishing() {
    m_publishing.reset();
    if (m_options.mqttUrl.empty())
        return true;
    std::string error;
    std::optional<site::PublisherOptions> settings = CPublishSettings::Resolve(m_options, &error);
    if (!settings) {
        m_errors << CConsoleMessages::kProgram << ": " << error << '\n';
        return false;
    }
    if (!m_decoder) {
        std::optional<ValueDecoder> decoder = ProfileDecoder();
        if (!decoder)
            return false;
        m_decoder = std::move(*decoder);
    }
    m_publishing = std::make_unique<CSitePublishing>(std::move(*settings));
    m_publishing->SetDecoder(m_decoder);
    return true;
}

std::optional<ValueDecoder> CLoggerSession::ProfileDecoder() {
    const bool named = !m_options.mqttProfiles.empty();
    const std::string path =
        named ? m_options.mqttProfiles : CSettingsLocation::FindProgramFile("profiles.xml");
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
        return ValueDecoder();
    }
    return ValueDecoder(
        [decoder](const TelegramStructure::BasicTelegram& t) { return decoder->Decode(t); });
}

void CLoggerSession::SetValueDecoder(ValueDecoder decoder) {
    m_decoder = std::move(decoder);
    if (m_publishing)
        m_publishing->SetDecoder(m_decoder);
}

bool CLoggerSession::ApplyOptions() {
    const SLoggerOptions& o = m_options;
    const auto fail = [this](const std::string& text) {
        m_errors << CConsoleMessages::kProgram << ": " << text << '\n';
        return false;
    };
    if (o.port)
        m_settings.m_sComPortNum = *o.port;
    if (o.baud) {
        const auto& rates = CMonitorLink::BAUD_RATES;
        const auto it = std::find(rates.begin(), rates.end(), *o.baud);
        if (it == rates.end())
            return fail("baud rate " + std::to_string(*o.baud) + " is not offered; see --help");
        m_settings.m_iUsedSerialBaudRateIndex = static_cast<int>(it - rates.begin());
    }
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
    if (!o.statFile.empty()) {
        const std::filesystem::path folder = std::filesystem::path(o.statFile).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            return fail("the folder of the statistics file '" + o.statFile + "' does not exist");
    }
    if (m_settings.m_sComPortNum.empty())
        return fail("no port: name one with --port");
    m_port = monitor::PortNameFromComboText(m_settings.m_sComPortNum);

    // As the window: a log folder that does not exist falls back to the current folder.
    m_logFile.CheckFolder();
    m_engine.CommandNames().Load(m_settings.m_sCmdFilePath);
    m_engine.SelectModuleType(m_settings.m_sReceiverType);
    monitor::ViolationSettings violations;
    violations.addLog = true;
    m_violations.SetSettings(violations);
    m_engine.SetViolationSink(&m_violations);
    m_source.SetLimit(o.count);
    CStringArray kinds;
    m_link.EnumDevices(kinds);
    if (!m_link.InitDevice(m_settings.m_sDevice) && !m_link.InitDevice(kinds.front()))
        return fail("no device back end");
    return true;
}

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
    const int before = m_messages.MessageCount();
    m_filterTable.ApplyLoaded(content.block, content.cells, m_options.filterFile, &content.lines);
    // An invalid value was reported and would silently let other telegrams through.
    return m_messages.MessageCount() == before;
}

// --- running -------------------------------------------------------------------------------

int CLoggerSession::Run(const std::function<bool()>& stopRequested) {
    if (m_publishing) {
        std::string error;
        if (!m_publishing->Start(&error)) {
            m_errors << CConsoleMessages::kProgram << ": --mqtt: " << error << '\n';
            return EXIT_USAGE;
        }
        Note("publishing to " + m_publishing->Address() + " as receiver \"" +
             m_publishing->Receiver() + "\"");
    }
    if (!m_logActions.CreateLogFile())
        return EXIT_START_FAILED;
    if (!m_monitorLink.Open(
            m_port, &m_notify,
            {kTelegramMessage, kErrorMessage, kLinkMessage, ETelegramNotice::EachBatch})) {
        // Nothing was received: a file with only its header would be left for nothing.
        m_logFile.Discard();
        // A name no back end takes is a fault of the command line or the settings.
        return m_monitorLink.OpenError() == SERIAL_ERR_PORT_NAME ? EXIT_USAGE : EXIT_START_FAILED;
    }
    m_finished = false;
    m_engine.OnConnected(m_settings.m_sReceiverType);
    Note("receiving on " + m_port + ", log file " + m_logFile.GetFullPath());

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    m_silentSenders.Start(start);
    m_lastLogCheck = start;
    const auto duration = std::chrono::duration<double>(m_options.durationSeconds);
    bool busy = true;
    bool portLost = false;
    while (!stopRequested() && !m_source.LimitReached()) {
        if (m_options.durationSeconds > 0 && Clock::now() - start >= duration)
            break;
        m_notify.Wait(busy ? POLL_INTERVAL : IDLE_INTERVAL, m_pending, !busy);
        HandleMessages();
        busy = Tick();
        if (PortLostForGood()) {
            portLost = true;
            break;
        }
    }
    Finish();
    std::string published;
    if (m_publishing) {
        const site::PublisherCounters counters = m_publishing->Counters();
        published = ", published " + std::to_string(counters.published) + ", dropped " +
                    std::to_string(counters.dropped);
    }
    Note("ended: " + std::to_string(Telegrams()) + " telegrams" + published + ", log file " +
         m_logFile.GetFullPath() + (m_logFileGone ? " (gone)" : ""));
    if (m_engine.LogWriteError() || m_logFileGone || m_statFileFailed)
        return EXIT_LOG_FAILED;
    return portLost ? EXIT_PORT_LOST : EXIT_DONE;
}

bool CLoggerSession::PortLostForGood() {
    // With reconnection the library reopens the port and tells through the link message.
    if (m_settings.m_bAutoReconnect != 0 || !m_link.IsPortLost())
        return false;
    // What arrived before the loss belongs before its line.
    m_engine.Poll(m_source);
    const SYSTEMTIME at = m_clock.Now();
    m_engine.AppendToLog(monitor::CPortGapText::EndLine(at, m_port));
    Tell("port " + m_port + " lost at " + monitor::CPortGapText::Moment(at) +
         "; it is not reopened (--no-reconnect), so receiving ends");
    return true;
}

void CLoggerSession::Tell(const std::string& text) {
    EraseStatus();
    m_errors << CConsoleMessages::kProgram << ": " << text << '\n' << std::flush;
}

void CLoggerSession::CheckLogFileInPlace(bool now) {
    if (m_logFileGone)
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - m_lastLogCheck < LOG_CHECK_INTERVAL)
        return;
    m_lastLogCheck = time;
    if (m_logFile.IsInPlace())
        return;
    m_logFileGone = true;
    m_messages.ShowMessage("The log file '" + m_logFile.GetFullPath() +
                               "' is gone (deleted or moved, or its folder removed): what is "
                               "received is no longer kept in it; receiving goes on (exit "
                               "code 3 at the end).",
                           CLogFileActions::CAPTION_LOG_ERROR, monitor::MessageIcon::Warning);
}

bool CLoggerSession::Tick() {
    const std::uint64_t before = Telegrams();
    m_engine.Poll(m_source);
    ApplyTimeLimits();
    ReportSilentSenders();
    ReportProblems();
    CheckLogFileInPlace(false);
    ShowPublishLines();
    DrawStatus(false);
    return Telegrams() != before;
}

void CLoggerSession::HandleMessages() {
    while (!m_pending.empty()) {
        const SNotifyMessage m = m_pending.front();
        m_pending.pop_front();
        if (m.message == kErrorMessage) {
            m_engine.OnReceiveError(m.wParam);
        } else if (m.message == kLinkMessage && m.wParam == LINK_LOST) {
            // What arrived before the loss belongs before the gap line.
            m_engine.Poll(m_source);
            const SYSTEMTIME at = LocalTimeOfMoment(m.lParam);
            if (!m_engine.IsPortLost())
                Tell("port " + m_port + " lost at " + monitor::CPortGapText::Moment(at) +
                     "; reopening it as soon as it is back");
            m_engine.OnPortLost(at, m_port);
            DrawStatus(true);
        } else if (m.message == kLinkMessage) {
            const SYSTEMTIME at = LocalTimeOfMoment(m.lParam);
            if (m_engine.IsPortLost())
                Tell("port " + m_port + " back at " + monitor::CPortGapText::Moment(at) +
                     "; receiving goes on");
            m_engine.OnPortBack(at, m_port);
            DrawStatus(true);
        }
    }
}

void CLoggerSession::ApplyTimeLimits() {
    if (m_options.timeLimits.empty())
        return;
    monitor::CStatLines& lines = m_engine.StatLines();
    const auto& all = lines.Lines();
    for (; m_statLinesChecked < all.size(); ++m_statLinesChecked) {
        const monitor::StatLine& line = all[m_statLinesChecked];
        for (const auto& [id, limit] : m_options.timeLimits)
            if (line.id == id) {
                lines.EditTimeLimit(static_cast<int>(m_statLinesChecked), std::to_string(limit),
                                    m_engine.Statistics(), m_messages);
                m_silentSenders.Heard(id);
            }
    }
}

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
        m_engine.AppendToLog(monitor::CViolationHandler::FormatLogLine(entry, now));
    }
}

void CLoggerSession::ReportProblems() {
    if (m_engine.LogWriteError() && !std::exchange(m_reportedWriteError, true))
        m_messages.ShowMessage("Writing the log file '" + m_logFile.GetFullPath() +
                                   "' failed; receiving goes on (exit code 3 at the end).",
                               CLogFileActions::CAPTION_LOG_ERROR, monitor::MessageIcon::Warning);
    if (m_engine.ErrorCounters().m_errOverrun > 0 && !std::exchange(m_reportedOverflow, true))
        m_messages.ShowMessage("The receive buffer of " +
                                   std::to_string(m_settings.m_iMaxRawTelBufSize) +
                                   " telegrams was full: telegrams were dropped (see the error "
                                   "summary at the end of the log file).",
                               monitor::kProgramName, monitor::MessageIcon::Warning);
}

void CLoggerSession::Finish() {
    if (std::exchange(m_finished, true))
        return;
    EraseStatus();
    // As the window's Disconnect, then its end.
    m_monitorLink.Close();
    m_engine.Drain(m_source);
    m_engine.OnDisconnected(m_port, m_options.comment, m_filterTable.DescribeForLog(), m_messages);
    const std::string summary = monitor::CStatisticsReport::BuildStatSummary(
        m_engine.SummaryInput(m_logFile.GetFolder(), m_logFile.GetFileName()));
    m_engine.AppendToLog(summary);
    CheckLogFileInPlace(true);
    m_logFile.Close();
    if (m_publishing) {
        m_publishing->Stop();
        ShowPublishLines();
    }
    if (m_options.statFile.empty())
        return;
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

void CLoggerSession::OnProcessed(const TelegramStructure::BasicTelegram& telegram) {
    // The same telegrams as the log gets: radio telegrams that pass the filter.
    if (m_publishing && IsRadioKind(telegram.m_kind) &&
        m_engine.Statistics().Filter().Passes(telegram))
        m_publishing->Offer(telegram);
}

void CLoggerSession::ShowPublishLines() {
    if (!m_publishing)
        return;
    const std::vector<std::string> lines = m_publishing->TakeLines();
    if (lines.empty())
        return;
    EraseStatus();
    for (const std::string& line : lines)
        m_errors << CConsoleMessages::kProgram << ": broker: " << line << '\n';
    m_errors << std::flush;
}

// --- status line ---------------------------------------------------------------------------

void CLoggerSession::DrawStatus(bool force) {
    if (!m_statusLine)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && m_statusShown && now - m_lastStatus < STATUS_INTERVAL)
        return;
    m_lastStatus = now;
    SStatusValues values;
    values.telegrams = Telegrams();
    values.senders = CountSenders();
    values.errors = m_engine.ErrorCounters().Sum();
    values.bufferFill = m_engine.LastBufCount();
    values.bufferLimit = static_cast<std::uint64_t>(std::max(m_settings.m_iMaxRawTelBufSize, 0));
    values.portLost = m_engine.IsPortLost();
    if (m_publishing) {
        const site::PublisherCounters counters = m_publishing->Counters();
        values.publishing = true;
        values.published = counters.published;
        values.dropped = counters.dropped;
        values.queued = counters.queued;
        values.brokerConnected = counters.connected;
    }
    *m_notes << CStatusLine::Redraw(values) << std::flush;
    m_statusShown = true;
}

std::uint64_t CLoggerSession::CountSenders() {
    const auto& entries = m_engine.Statistics().Entries();
    if (entries.size() < m_entriesCounted) {
        m_senderIds.clear();
        m_entriesCounted = 0;
    }
    for (; m_entriesCounted < entries.size(); ++m_entriesCounted)
        m_senderIds.insert(entries[m_entriesCounted].m_id);
    return m_senderIds.size();
}

void CLoggerSession::EraseStatus() {
    if (!m_statusLine || !std::exchange(m_statusShown, false))
        return;
    *m_notes << CStatusLine::Erase() << std::flush;
}

void CLoggerSession::Note(const std::string& text) {
    if (!m_notes)
        return;
    EraseStatus();
    *m_notes << CConsoleMessages::kProgram << ": " << text << '\n' << std::flush;
}

} // namespace logger
