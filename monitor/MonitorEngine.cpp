/*
 * Runs each received telegram through one processing chain, shows transmitted and information
 * lines, keeps receive error counters, overflow flags and status icons, and does the clearing,
 * connect and disconnect work. The receive and show operations bracket their observer calls with
 * BeginUpdate and EndUpdate, and where rows were written they flush the log sink once at the end,
 * so the lines of one tick reach the file together. The working telegram, row, violation record
 * and text are members reused across calls. m_icons mirrors the observer's icons so it is only
 * told about changes, and m_logLines follows the list length, capped at the settings limit.
 */
#include "monitor/MonitorEngine.h"

#include "monitor/ChoiceIndex.h"
#include "monitor/LineFormat.h"
#include "monitor/LogFileActions.h"
#include "monitor/PortGapText.h"
#include "monitor/StatisticsReport.h"
#include "monitor/TimeText.h"

#include <algorithm>

namespace monitor {

using TelegramStructure::BasicTelegram;

namespace {

// Kinds 0 to 3 and 6 take the radio branch of Process; of the others only KIND_RCT is shown, and
// only when m_bShowRCT is set.
bool IsRadioKind(int kind) {
    return (kind >= 0 && kind <= 3) || kind == 6;
}

} // namespace

// The statistics line limit is read once here; later changes take effect through
// ApplyStatLineLimit. m_commands is declared before m_builder, so it exists when the builder
// receives it.
CMonitorEngine::CMonitorEngine(IClock& clock, CSettingsStore& settings, ILogSink& log,
                               IMonitorObserver& observer)
    : m_clock(clock), m_settings(settings), m_log(log), m_observer(observer), m_statistics(clock),
      m_statLines(settings.m_iMaxStatLineListCtrl), m_builder(m_commands) {}

// --- receiving --------------------------------------------------------------------------------

void CMonitorEngine::ProcessTelegram(const BasicTelegram& telegram, std::string_view receiver) {
    m_observer.BeginUpdate();
    Process(telegram, receiver);
    FlushLog();
    m_observer.EndUpdate();
}

void CMonitorEngine::Poll(ITelegramSource& source) {
    m_observer.BeginUpdate();
    TakeAll(source);
    // The scan runs once after all buffered telegrams are taken; each popped violation record
    // becomes the builder's last statistic and refreshes its statistics line.
    m_statistics.ScanViolations();
    while (m_statistics.PopViolation(m_violation)) {
        m_builder.SetLastStat(m_violation);
        UpdateStatLine(m_violation);
    }
    FlushLog();
    m_observer.EndUpdate();
}

void CMonitorEngine::Drain(ITelegramSource& source) {
    m_observer.BeginUpdate();
    TakeAll(source);
    FlushLog();
    m_observer.EndUpdate();
}

void CMonitorEngine::TakeAll(ITelegramSource& source) {
    for (;;) {
        UINT count = 0;
        const bool got = source.Take(m_received, count);
        // The count is checked even on the final Take that yields no telegram, so the status shows
        // the last fill the source reported.
        if (count != m_lastBufCount) {
            m_lastBufCount = count;
            m_text.clear();
            linefmt::AppendDec(m_text, count, 4);
            m_observer.SetStatusText(STATUS_RBUF, m_text);
        }
        if (!got)
            return;
        Process(m_received, source.Receiver());
    }
}

void CMonitorEngine::PrepareBuilder() {
    m_builder.SetFileOptions(m_settings.m_bFileExcel != 0,
                             m_settings.m_bFileAddSerialProtocolToLogFile != 0);
}

void CMonitorEngine::Process(const BasicTelegram& received, std::string_view receiver) {
    // The first telegram that names a receiver switches the receiver columns on; they stay on
    // afterwards.
    if (!receiver.empty() && !m_showsReceivers) {
        m_showsReceivers = true;
        m_observer.ShowReceiverColumns();
    }
    // The telegram is copied into m_work because the subtelegram status fix below changes it; the
    // caller's telegram is not touched.
    m_work = received;
    BasicTelegram& t = m_work;
    PrepareBuilder();
    if (t.m_errorCode != TelegramStructure::RESULT_OK) {
        ProcessError(t, receiver);
        return;
    }
    if (IsRadioKind(t.m_kind)) {
        const bool subtelegrams = WithSubtelegrams();
        if (subtelegrams) {
            // For the receiver that reports subtelegrams the status sits in frame byte 12, so it
            // is taken from there and the type name is decoded again.
            t.m_status = t.m_serialTelegram[12];
            t.decodeTypeName();
        }
        m_statistics.ScanViolations();
        ApplyChoiceIndex(t);
        // Telegrams that fail the filter get no statistics, log line or publication, but still
        // reach the dialogs and plug-ins below.
        if (m_statistics.Filter().Passes(t)) {
            const StatEntry& entry = m_statistics.Update(t, subtelegrams, receiver);
            m_builder.SetLastStat(entry);
            m_lastReception = entry.m_prevTime;
            // Any overflow flag on the entry lights the statistics-overflow icon; only
            // ResetStatusBar turns it off again.
            if (entry.m_flags != 0)
                SetIcon(STATUS_ICON_STAT_OVERFLOW, true);
            m_builder.BuildRadio(t, m_row, receiver);
            AddRow(m_row);
            UpdateStatLine(m_builder.LastStat());
            if (m_publish)
                m_publish->Publish(t);
        }
    } else if (t.m_kind == TelegramStructure::KIND_RCT && m_settings.m_bShowRCT != 0) {
        m_builder.BuildCommandAnswer(t, m_row, receiver);
        AddRow(m_row);
    }
    m_observer.PassToDialogs(t);
    m_observer.PassToPluginsFrom(t, receiver);
    // The connect button is enabled after each telegram unless the receiving dialog is active.
    if (!m_observer.IsReceivingDlgActive())
        m_observer.EnableConnectButton();
}

void CMonitorEngine::ProcessError(const BasicTelegram& t, std::string_view receiver) {
    // Only codes from ERR_LENGTH to ERR_CHECKSUM are counted here, yet the total and the error
    // icon are refreshed for every error code.
    const DWORD code = t.m_errorCode;
    // The overflow code arrives by its own notification, never with a telegram.
    if (code >= TelegramStructure::ERR_LENGTH && code <= TelegramStructure::ERR_CHECKSUM)
        m_errors.Count(code);
    const bool show = m_settings.m_bShowErrorMessages != 0;
    // Checksum errors get a row with the receiver; when error messages are off, the builder's
    // SkipLineNumber is called instead of building a row.
    if (code == TelegramStructure::ERR_CHECKSUM) {
        if (show) {
            m_builder.BuildChecksumError(t, m_row, receiver);
            AddRow(m_row);
        } else {
            m_builder.SkipLineNumber();
        }
    } else if (code >= TelegramStructure::ERR_LENGTH && code <= TelegramStructure::ERR_BODY &&
               show) {
        m_builder.BuildReceiveError(t, m_row);
        AddRow(m_row);
    }
    RefreshErrorText();
    SetIcon(STATUS_ICON_ERRORS, true);
}

void CMonitorEngine::ShowTransmitted(const BasicTelegram& telegram) {
    // KIND_AIR is shown whatever the TCT setting is; when neither case applies, the function
    // returns before opening an update bracket.
    const bool radio = telegram.m_kind == TelegramStructure::KIND_TRT && m_settings.m_bShowTRT;
    const bool command =
        (telegram.m_kind == TelegramStructure::KIND_TCT && m_settings.m_bShowTCT) ||
        telegram.m_kind == TelegramStructure::KIND_AIR;
    if (!radio && !command)
        return;
    m_observer.BeginUpdate();
    PrepareBuilder();
    if (radio)
        m_builder.BuildTransmittedRadio(telegram, m_row);
    else
        m_builder.BuildTransmittedCommand(telegram, m_row);
    AddRow(m_row);
    FlushLog();
    m_observer.EndUpdate();
}

void CMonitorEngine::ShowInfo(std::string_view text) {
    m_observer.BeginUpdate();
    // There is no FlushLog here, so a row the builder marks for the file stays pending until a
    // later operation flushes.
    m_builder.BuildInfo(text, m_row);
    AddRow(m_row);
    m_observer.EndUpdate();
}

void CMonitorEngine::OnReceiveError(WPARAM code) {
    if (code != TelegramStructure::ERR_BUFFER_OVERFLOW)
        return;
    m_errors.Count(TelegramStructure::ERR_BUFFER_OVERFLOW);
    SetIcon(STATUS_ICON_RAW_OVERFLOW, true);
    RefreshErrorText();
}

DWORD CMonitorEngine::AddExternalLine(DWORD colour, std::string& number) {
    // A limit below 1 is treated as 1, so the count stays between 1 and the limit.
    const int limit = std::max(m_settings.m_iMaxLogLineListCtrl, 1);
    m_logLines = std::min(m_logLines + 1, limit);
    return m_builder.NumberExternalLine(colour, number);
}

void CMonitorEngine::AddRow(LogRow& row) {
    const int limit = std::max(m_settings.m_iMaxLogLineListCtrl, 1);
    // Example: with a limit of 100 and 100 lines already counted, the new row gets index 99 and
    // m_logLines stays 100. Autoscroll applies only from index 1 on.
    const int index = m_logLines < limit ? m_logLines : limit - 1;
    m_logLines = std::min(m_logLines + 1, limit);
    row.scrollIntoView = m_settings.m_bAutoscrollLog != 0 && index >= 1;
    m_observer.AddLogRow(row);
    // The file line is written but not flushed; the calling operation's FlushLog sends it.
    if (row.writeToFile)
        WriteLog(row.fileLine);
}

void CMonitorEngine::UpdateStatLine(const StatEntry& entry) {
    const StatLineChange change =
        m_statLines.Update(entry, WithSubtelegrams(), m_settings.m_bAutoscrollStat != 0);
    // When the statistics list is full, no line changes and only the overflow icon is lit.
    if (change.action == StatLineAction::ListFull) {
        SetIcon(STATUS_ICON_STAT_OVERFLOW, true);
        return;
    }
    m_observer.StatLineChanged(change, m_statLines.Lines()[static_cast<std::size_t>(change.line)]);
}

void CMonitorEngine::RefreshErrorText() {
    m_text.clear();
    linefmt::AppendDec(m_text, static_cast<std::int64_t>(m_errors.Sum()), 7);
    m_observer.SetStatusText(STATUS_ERRORS, m_text);
}

void CMonitorEngine::SetIcon(StatusPart part, bool on) {
    bool& state = m_icons[static_cast<std::size_t>(part)];
    // The observer is told only about a change, so repeated errors do not call SetStatusIcon
    // again.
    if (state == on)
        return;
    state = on;
    m_observer.SetStatusIcon(part, on);
}

bool CMonitorEngine::IsStatusIconOn(StatusPart part) const {
    // A part outside the range reads as off.
    return part >= 0 && part < kStatusPartCount && m_icons[static_cast<std::size_t>(part)];
}

void CMonitorEngine::TakeLogResult(int result) {
    // Both flags stay set once raised; a later OK result does not clear them, only ClearAll does.
    if (result == kLogExcelOverflow) {
        m_excelOverflow = true;
        SetIcon(STATUS_ICON_EXCEL, true);
    } else if (result == kLogWriteFailed) {
        m_logWriteError = true;
        SetIcon(STATUS_ICON_LOG_WRITE, true);
    }
}

int CMonitorEngine::AppendToLog(std::string_view text) {
    // The write result is kept unless it was OK or the flush failed, in which case the flush
    // result wins. Example: Write gives kLogExcelOverflow and Flush gives OK, so kLogExcelOverflow
    // is returned; Write OK with a failed Flush returns kLogWriteFailed.
    int result = m_log.Write(text);
    const int flushed = m_log.Flush();
    // This flush also sends the lines WriteLog held back, so nothing is pending afterwards.
    m_logPending = false;
    if (result == kLogWriteOk || flushed == kLogWriteFailed)
        result = flushed;
    TakeLogResult(result);
    return result;
}

StatSummaryInput CMonitorEngine::SummaryInput(std::string logFolder,
                                              std::string logFileName) const {
    StatSummaryInput input;
    input.logFolder = std::move(logFolder);
    input.logFileName = std::move(logFileName);
    input.lineCounter = m_builder.LineCounter();
    input.lastReception = m_lastReception;
    input.statFlags = StatFlags();
    input.lines = m_statLines.Lines();
    return input;
}

void CMonitorEngine::WriteLog(std::string_view text) {
    // The write result is taken at once; the pending mark makes the next FlushLog call the sink.
    m_logPending = true;
    TakeLogResult(m_log.Write(text));
}

void CMonitorEngine::FlushLog() {
    // Without a write since the last flush, the sink's Flush is not called at all.
    if (!m_logPending)
        return;
    m_logPending = false;
    TakeLogResult(m_log.Flush());
}

// --- gaps of a port that went away ----------------------------------------------------------------

void CMonitorEngine::OnPortLost(const SYSTEMTIME& at, std::string_view port) {
    // Only the first loss of a gap is reported; m_portLostAt keeps its time for the back line.
    if (m_portLost)
        return;
    m_portLost = true;
    m_portLostAt = at;
    const std::string line = CPortGapText::LostLine(at, port);
    // The list shows the line without its last character, while the open log file receives it in
    // full and flushed at once through AppendToLog.
    ShowInfo(std::string_view(line).substr(0, line.size() - 1));
    if (m_log.IsOpen())
        AppendToLog(line);
    m_observer.SetStatusText(STATUS_PORT_STATE, CPortGapText::LostStatus(at));
}

void CMonitorEngine::OnPortBack(const SYSTEMTIME& at, std::string_view port) {
    if (!m_portLost)
        return;
    m_portLost = false;
    // The back line is built from the stored loss time and this time, which gives the gap length.
    const std::string line = CPortGapText::BackLine(m_portLostAt, at, port);
    ShowInfo(std::string_view(line).substr(0, line.size() - 1));
    if (m_log.IsOpen())
        AppendToLog(line);
    m_observer.SetStatusText(STATUS_PORT_STATE, CPortGapText::BackStatus(at));
}

// --- module type, connect, disconnect ---------------------------------------------------------

bool CMonitorEngine::SelectModuleType(std::string_view name) {
    const ModuleType* type = FindModuleType(name);
    if (!type)
        return false;
    m_builder.SetModuleType(*type);
    return true;
}

std::string CMonitorEngine::FormatStartTime(const SYSTEMTIME& time) {
    std::string text;
    CTimeText::AppendDayFirstDate(text, time, 2);
    text += " - ";
    CTimeText::AppendClock(text, time);
    return text;
}

void CMonitorEngine::ResetStatusBar(bool withStartTime) {
    m_observer.RebuildStatusBar(withStartTime);
    m_icons.fill(false);
    m_lastBufCount = 0; // the rebuilt bar shows "0000"
}

void CMonitorEngine::OnConnected(std::string_view moduleName) {
    // Connecting clears the error counters and the icons, but not the statistics, the log list or
    // the overflow flags.
    m_errors.Reset();
    ResetStatusBar(true);
    m_observer.SetStatusText(STATUS_START_TIME, FormatStartTime(m_clock.Now()));
    // An unknown combo name leaves the previous module type selected.
    SelectModuleType(moduleName);
    // m_newLogFile starts true and is set only to false, so after the first connect it stays
    // false.
    m_newLogFile = false;
    m_connected = true;
    m_portLost = false;
}

int CMonitorEngine::OnDisconnected(std::string_view port, std::string_view comment,
                                   std::string_view filterLine, IMonitorDialogs& dialogs) {
    m_connected = false;
    // The error summary is written and flushed ahead of the footer; its result is still counted,
    // but only the footer's result decides the message and the return value.
    WriteLog(CStatisticsReport::BuildErrorSummary(m_errors, StatFlags(), true, false));
    FlushLog();
    const int result = AppendToLog(
        CLogFileActions::FooterText(CurrentModuleType().m_name, port, filterLine, comment));
    if (result == kLogWriteFailed)
        dialogs.ShowMessage("CRITICAL ERROR: Log file '" + m_log.Location() +
                                "' can't be opened! The comment's couldn't be saved.",
                            CLogFileActions::CAPTION_LOG_ERROR, MessageIcon::Warning);
    return result;
}

// --- clearing ---------------------------------------------------------------------------------

void CMonitorEngine::ClearLog() {
    m_observer.ClearLogList();
    // Only the engine's line count is reset; the builder's numbering keeps running.
    m_logLines = 0;
}

void CMonitorEngine::ClearLogWindow() {
    ClearLog();
    m_builder.ResetLineCounter();
}

void CMonitorEngine::ClearLogWindowAndStatistics() {
    ClearLog();
    ClearStatistics();
}

void CMonitorEngine::ClearStatistics() {
    m_statistics.Clear();
    m_statLines.Clear();
    m_observer.ClearStatList();
    if (m_log.IsOpen()) {
        // The cleared note goes to the file only when a log file is open, and it is flushed at
        // once.
        WriteLog(CStatisticsReport::kClearedText);
        FlushLog();
    }
}

void CMonitorEngine::ClearAll() {
    ClearStatistics();
    ClearLogWindow();
    m_observer.OfferLogFileClear();
    m_errors.Reset();
    m_statLines.ClearViewFlags();
    m_excelOverflow = false;
    m_logWriteError = false;
    ResetStatusBar(false);
}

void CMonitorEngine::ApplyStatLineLimit() {
    m_statLines.SetLineLimit(m_settings.m_iMaxStatLineListCtrl);
    m_observer.ClearStatList();
}

} // namespace monitor
