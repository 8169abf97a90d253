/*
 * Runs one monitoring session over a link, a log file, the engine and an optional publish sink.
 * Connect goes through its steps in order: begin publishing, make the log file, open the port,
 * start the engine. When a step fails, it undoes the steps it already made. Tick and OnLinkState
 * feed buffered telegrams into the engine. Disconnect closes the port, drains the buffer, ends
 * publishing and writes the footer, and Shutdown writes the summary and closes the file.
 * m_connected guards the connect-dependent steps, and m_shutDown makes Shutdown run only once.
 */
#include "monitor/MonitorSession.h"

#include "monitor/SettingsLocation.h"
#include "monitor/StatisticsReport.h"

#include "linkwell/LocalTime.h"
#include "linkwell/NotifyTarget.h"

#include <chrono>
#include <utility>

namespace monitor {

// Members are built in their declaration order, and later ones take references to earlier ones:
// the sink to the log file, the engine to the sink, the filter table to the engine, the handler to
// the actions. Reordering the declarations would hand out references to members that are not yet
// built.
CMonitorSession::CMonitorSession(const SMonitorSessionParts& parts, IDesktopWindows& windows,
                                 CMonitorViolationActions::Beeper beep, CClickWorker::Post post,
                                 ViolationSettingsSource violationSettings)
    : m_settings(parts.settings), m_dialogs(parts.dialogs),
      m_link(parts.link, parts.settings, parts.messages), m_source(parts.link),
      m_logFile(parts.settings), m_logSink(m_logFile),
      m_logActions(m_logFile, parts.settings, parts.logFileUi, kProgramName),
      m_engine(parts.clock, parts.settings, m_logSink, parts.observer),
      m_filterTable(m_engine.Statistics().Filter(), parts.dialogs),
      m_violationSettings(std::move(violationSettings)),
      m_violationActions(m_engine, parts.link, windows, std::move(beep), std::move(post)),
      m_violations(m_violationActions) {
    // The settings are applied before the engine is given the handler, so no violation is handled
    // with empty settings.
    ApplyViolationSettings();
    m_engine.SetViolationSink(&m_violations);
}

CMonitorSession::~CMonitorSession() {
    // The link is stopped first, so the receiving thread cannot post anything while the engine's
    // sinks are being cleared.
    ShutdownLink();
    m_engine.SetPublishSink(nullptr);
    m_engine.SetViolationSink(nullptr);
}

void CMonitorSession::ApplySettings() {
    m_logFile.CheckFolder();
    // An installed program is started from anywhere: a bare table name that the current
    // directory does not hold is the copy shipped beside the program.
    m_engine.CommandNames().Load(CSettingsLocation::FindProgramFile(m_settings.m_sCmdFilePath));
    ApplyViolationSettings();
}

void CMonitorSession::ApplyViolationSettings() {
    if (m_violationSettings)
        m_violations.SetSettings(m_violationSettings());
}

void CMonitorSession::SetPublishSink(ITelegramPublishSink* sink) {
    // A sink is only begun while connected, so only then does the old one need End.
    if (m_publishSink && m_connected)
        m_publishSink->End();
    m_publishSink = sink;
    m_engine.SetPublishSink(sink);
}

CMonitorSession::SConnectResult CMonitorSession::Connect(const SConnectRequest& request) {
    SConnectResult result;
    // A second Connect does nothing and still reports Connected, the default outcome.
    if (m_connected)
        return result;
    bool publishing = false;
    if (request.publishingRequired && m_publishSink) {
        if (!m_publishSink->Begin(&result.publishError)) {
            result.outcome = EConnect::PublishingRefused;
            return result;
        }
        publishing = true;
        if (request.publishingBegun)
            request.publishingBegun();
    }
    // This lambda ends publishing only when this call began it.
    const auto endPublishing = [&] {
        if (publishing)
            m_publishSink->End();
    };
    // One log file per run, made at its first successful connect.
    const bool newLogFile = m_engine.NeedsNewLogFile();
    if (newLogFile && !m_logActions.CreateLogFile()) {
        endPublishing();
        result.outcome = EConnect::LogFileFailed;
        return result;
    }
    if (!m_link.Open(request.port, request.target, request.messages)) {
        // A file holding only its header would be left behind by every failed try.
        if (newLogFile)
            m_logFile.Discard();
        endPublishing();
        result.outcome = EConnect::PortFailed;
        return result;
    }
    m_engine.OnConnected(request.moduleType);
    ApplyViolationSettings();
    // Receiving goes on without publishing when the sink refuses; the holder tells why.
    if (std::string error;
        !request.publishingRequired && m_publishSink && !m_publishSink->Begin(&error))
        result.publishError = error;
    m_connected = true;
    return result;
}

void CMonitorSession::Tick() {
    m_engine.Poll(m_source);
}

CMonitorSession::SLinkChange CMonitorSession::OnLinkState(WPARAM state, LPARAM moment) {
    SLinkChange change;
    // Any state other than LINK_LOST counts as the port being back.
    change.lost = state == LINK_LOST;
    // The moment is milliseconds since 1970 UTC: 0 would become 1970-01-01 00:00 UTC, shown in
    // local time.
    change.at = linkwell::ToLocalTime(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(static_cast<std::int64_t>(moment))));
    if (!m_connected)
        return change;
    // A repeated report of the same state gives changed false, while the engine still records it
    // again.
    change.changed = m_engine.IsPortLost() != change.lost;
    if (change.lost) {
        // What arrived before the loss belongs before the gap line.
        m_engine.Poll(m_source);
        m_engine.OnPortLost(change.at, m_link.Port());
    } else {
        m_engine.OnPortBack(change.at, m_link.Port());
    }
    return change;
}

void CMonitorSession::Disconnect(std::string_view port, std::string_view comment) {
    if (!m_connected)
        return;
    // Closing first stops new telegrams, so Drain takes the last ones before the footer is
    // written.
    m_link.Close();
    m_engine.Drain(m_source);
    if (m_publishSink)
        m_publishSink->End();
    m_connected = false;
    m_engine.OnDisconnected(port, comment, m_filterTable.DescribeForLog(), m_dialogs);
}

std::string CMonitorSession::StatSummary() const {
    return CStatisticsReport::BuildStatSummary(
        m_engine.SummaryInput(m_logFile.GetFolder(), m_logFile.GetFileName()));
}

std::string CMonitorSession::Shutdown() {
    // std::exchange returns the old flag, so every call after the first returns an empty text.
    if (std::exchange(m_shutDown, true))
        return {};
    std::string summary;
    // Without a log file the summary is neither built nor returned.
    if (m_logFile.HasFile()) {
        summary = StatSummary();
        m_engine.AppendToLog(summary);
    }
    m_logFile.Close();
    return summary;
}

void CMonitorSession::ShutdownLink() {
    m_link.Shutdown();
}

} // namespace monitor
