#pragma once
// The monitor without its window: takes received telegrams from the library's buffer and
// runs each through the fixed chain (result check and error counting, status fix for the
// receiver that reports subtelegrams, time-limit scan, choice index, filter, statistics,
// log line in the list and the log file, statistics line, hand-over to the dialogs and
// plug-ins), shows transmitted telegrams and information lines, keeps the receive error
// counters, overflow flags and status bar state, and carries out the clearing commands and
// the engine side of connect and disconnect. What to show goes to an IMonitorObserver.

#include "monitor/Clock.h"
#include "monitor/CommandNameTable.h"
#include "monitor/LogLineBuilder.h"
#include "monitor/LogRow.h"
#include "monitor/LogSink.h"
#include "monitor/ModuleType.h"
#include "monitor/MonitorDialogs.h"
#include "monitor/MonitorObserver.h"
#include "monitor/ProductStatistics.h"
#include "monitor/ReceiveErrorCounters.h"
#include "monitor/SettingsStore.h"
#include "monitor/StatLines.h"
#include "monitor/StatisticsReport.h"
#include "monitor/StatusBar.h"
#include "monitor/TelegramPublishSink.h"
#include "monitor/TelegramSource.h"
#include "monitor/ViolationSink.h"
#include "monitor/WindowMessages.h"

#include "linkwell/BasicTelegram.h"

#include <array>
#include <string>
#include <string_view>

namespace monitor {

// Window messages of the view and the engine operation that handles each.
inline constexpr UINT kMsgReceiveError = UM_RECEIVE_ERROR;         // OnReceiveError(wParam)
inline constexpr UINT kMsgTelegramBuffered = UM_TELEGRAM_BUFFERED; // nothing: the poll takes them
inline constexpr UINT kMsgTelegramSent = UM_TELEGRAM_SENT;         // ShowTransmitted
inline constexpr UINT kMsgUpdateNotice = UM_UPDATE_NOTICE;         // ShowInfo
// The library's link state (wParam ELinkState of linkwell/NotifyTarget.h, lParam the moment in ms
// since 1970 UTC): OnPortLost (after a Poll) or OnPortBack.
inline constexpr UINT kMsgLinkState = UM_LINK_STATE;

// User-interface thread only. Keeps references to the clock, settings, log sink and
// observer, which must outlive it. The display and file settings (m_bShow..., autoscroll,
// m_bFileExcel, m_bFileAddSerialProtocolToLogFile, m_iMaxLogLineListCtrl) are read from the
// settings store at each use; the statistics line limit is taken at construction and by
// ApplyStatLineLimit.
class CMonitorEngine {
public:
    CMonitorEngine(IClock& clock, CSettingsStore& settings, ILogSink& log,
                   IMonitorObserver& observer);
    CMonitorEngine(const CMonitorEngine&) = delete;
    CMonitorEngine& operator=(const CMonitorEngine&) = delete;

    // Receives time-limit violations and DTR releases (CViolationHandler); may be null.
    void SetViolationSink(IViolationSink* sink) { m_statistics.SetViolationSink(sink); }
    // Receives every radio telegram that passed the filter, after its log line; may be null.
    // Not owned; must outlive its use here.
    void SetPublishSink(ITelegramPublishSink* sink) { m_publish = sink; }

    // --- receiving ---------------------------------------------------------------------------
    // Runs one received telegram through the chain. `receiver`: the receiver that heard it
    // on a port that relays several receivers (a site), else empty; it adds the receiver
    // column to the telegram's lines and counts the receiver in its statistics entry.
    void ProcessTelegram(const TelegramStructure::BasicTelegram& telegram,
                         std::string_view receiver = {});
    // The receive tick: takes every buffered telegram (showing the buffer fill in "RBuf:"
    // when it changed) and processes each, then runs the time-limit scan and refreshes the
    // statistics line of every queued violation record, oldest first.
    void Poll(ITelegramSource& source);
    // At disconnect: takes and processes what is left in the buffer, without the scan.
    void Drain(ITelegramSource& source);
    // UM_TELEGRAM_SENT: a TRT line for kind 3 when m_bShowTRT, a TCT line for kind 5 when
    // m_bShowTCT and always for kind 7; nothing for other kinds.
    void ShowTransmitted(const TelegramStructure::BasicTelegram& telegram);
    // UM_UPDATE_NOTICE: an information line in the list only.
    void ShowInfo(std::string_view text);
    // Error notification of the library (0x8003) with its code: 607 (receive buffer
    // overflow) is counted and shown; other codes are ignored.
    void OnReceiveError(WPARAM code);
    // A line a plug-in adds (AddLogLine): picks the colour (0 = automatic), advances the
    // line number and writes its text into `number`; the window appends the line. Returns
    // the colour.
    DWORD AddExternalLine(DWORD colour, std::string& number);

    // --- gaps of a port that went away ------------------------------------------------------
    // The port went away at `at` and is being reopened: the lost line (CPortGapText) in the
    // list and the log file and the status text. Telegrams received before the loss must
    // have been taken first (Poll). Ignored while a gap is already open.
    void OnPortLost(const SYSTEMTIME& at, std::string_view port);
    // The port is open again at `at`: the back line with the length of the gap, the status
    // text. Ignored without an open gap.
    void OnPortBack(const SYSTEMTIME& at, std::string_view port);
    bool IsPortLost() const { return m_portLost; }

    // --- module type, connect, disconnect ----------------------------------------------------
    // Makes the type with this name the current one; false (nothing changes) for an
    // unknown name.
    bool SelectModuleType(std::string_view name);
    const ModuleType& CurrentModuleType() const { return m_builder.GetModuleType(); }
    // Builds the status bar anew (every icon off, first texts) with or without the
    // start-time parts; used at start and by connect and "Clear &All".
    void ResetStatusBar(bool withStartTime);
    // After the port opened and receiving started: the module type of the combo text, the
    // error counters reset, the status bar rebuilt with the start time of now, connected.
    void OnConnected(std::string_view moduleName);
    // After receiving stopped, the port closed and the buffer was drained: not connected
    // any more; appends the error summary and the footer (receiver type, port, the filter
    // line "\nFilter ... : ...\n", comment) to the log file. A failed footer write is
    // reported through `dialogs`. Returns the result of the footer write.
    int OnDisconnected(std::string_view port, std::string_view comment, std::string_view filterLine,
                       IMonitorDialogs& dialogs);
    bool IsConnected() const { return m_connected; }
    // True until the first successful connect: the log file must still be created.
    bool NeedsNewLogFile() const { return m_newLogFile; }

    // --- clearing ----------------------------------------------------------------------------
    // "Clear Log": empties the log list; the numbering goes on.
    void ClearLog();
    // "Clear Log Window": empties the log list and restarts the numbering.
    void ClearLogWindow();
    // "Clear Log Window  and Statistical measurements": empties the log list (numbering goes
    // on) and clears the statistics.
    void ClearLogWindowAndStatistics();
    // "Clear Stat": statistics entries, the statistics list and its flags; notes it in the
    // open log file.
    void ClearStatistics();
    // "Clear &All": statistics, log window, the log file question, error counters, overflow
    // flags and icons; the status bar without the start-time parts.
    void ClearAll();
    // The statistics list limit m_iMaxStatLineListCtrl changed: the list is emptied.
    void ApplyStatLineLimit();

    // --- state -------------------------------------------------------------------------------
    const ReceiveErrorCounters& ErrorCounters() const { return m_errors; }
    // m_statFlags: OR of the shown entries' overflow flags, plus STAT_OVF_LIST_FULL.
    DWORD StatFlags() const { return m_statLines.ViewFlags(); }
    bool ExcelOverflow() const { return m_excelOverflow; }
    bool LogWriteError() const { return m_logWriteError; }
    UINT LastBufCount() const { return m_lastBufCount; }
    bool IsStatusIconOn(StatusPart part) const;
    double LineCounter() const { return m_builder.LineCounter(); }
    const StatEntry& LastStat() const { return m_builder.LastStat(); }

    CProductStatistics& Statistics() { return m_statistics; }
    CStatLines& StatLines() { return m_statLines; }
    CCommandNameTable& CommandNames() { return m_commands; }
    const CLogLineBuilder& LineBuilder() const { return m_builder; }
    // True once a telegram named its receiver: the lists show receiver columns.
    bool ShowsReceivers() const { return m_showsReceivers; }

    // Appends a text of another part of the monitor (time-limit violation lines, the
    // statistics summary at close) to the log file, after the lines written so far, and
    // sends it to the file at once. The result counts as a line's result does
    // (TakeLogResult) and is returned.
    int AppendToLog(std::string_view text);
    // Result of a log file write: the CSV line limit raises the Excel-overflow flag and
    // icon 3, a failure the write-error flag and icon 2.
    void TakeLogResult(int result);

    // What the statistics summary needs from the monitor; the lines refer to the
    // statistics list and stay valid until it changes.
    StatSummaryInput SummaryInput(std::string logFolder, std::string logFileName) const;

    // "StartTime:" text of a time: "dd.mm.yyyy - hh:mm:ss".
    static std::string FormatStartTime(const SYSTEMTIME& time);

private:
    void Process(const TelegramStructure::BasicTelegram& received, std::string_view receiver);
    void ProcessError(const TelegramStructure::BasicTelegram& t, std::string_view receiver);
    void TakeAll(ITelegramSource& source);
    void AddRow(LogRow& row);
    void UpdateStatLine(const StatEntry& entry);
    void RefreshErrorText();
    void SetIcon(StatusPart part, bool on);
    void WriteLog(std::string_view text);
    void FlushLog();
    void PrepareBuilder();
    bool WithSubtelegrams() const { return CurrentModuleType().ReportsSubtelegrams(); }

    IClock& m_clock;
    CSettingsStore& m_settings;
    ILogSink& m_log;
    IMonitorObserver& m_observer;
    ITelegramPublishSink* m_publish = nullptr;

    CCommandNameTable m_commands;
    CProductStatistics m_statistics;
    CStatLines m_statLines;
    CLogLineBuilder m_builder;
    ReceiveErrorCounters m_errors;

    bool m_connected = false;
    bool m_portLost = false;
    SYSTEMTIME m_portLostAt{};
    bool m_newLogFile = true;
    bool m_showsReceivers = false;
    bool m_excelOverflow = false;
    bool m_logWriteError = false;
    bool m_logPending = false; // written since the last flush
    UINT m_lastBufCount = 0;
    int m_logLines = 0; // lines in the log list, as far as the engine added them
    std::array<bool, kStatusPartCount> m_icons{};

    // Scratch objects reused for every telegram, so the chain allocates nothing per line.
    TelegramStructure::BasicTelegram m_received;
    TelegramStructure::BasicTelegram m_work;
    StatEntry m_violation;
    // Reception time of the last telegram counted in the statistics. The last updated
    // entry may be one a violation touched since, whose own last telegram came earlier.
    SYSTEMTIME m_lastReception{};
    LogRow m_row;
    std::string m_text;
};

} // namespace monitor
