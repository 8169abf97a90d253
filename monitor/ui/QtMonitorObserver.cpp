/*
 * Carries the monitor engine's callbacks into the monitor form's widgets. Log rows go to the log
 * list, statistics changes to the statistics model and view, and status changes to the status bar.
 * Telegrams and button or clear requests go to the hand-over and the stored handlers, and each is
 * skipped when its target is not set. Log rows are built at once but appended in batches. While
 * BeginUpdate calls outnumber EndUpdate calls the rows wait in m_pendingRows, and the last
 * EndUpdate appends them in one AppendLines call with at most one scroll.
 */
#include "monitor/ui/QtMonitorObserver.h"

#include "monitor/ui/LogListModel.h"
#include "monitor/ui/LogListView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/TelegramHandOver.h"

namespace {

QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CQtMonitorObserver::CQtMonitorObserver(CLogList& logList, CLogListModel& statModel,
                                       CLogListView& logView, CLogListView& statView)
    : m_logList(logList), m_statModel(statModel), m_logView(logView), m_statView(statView) {}

void CQtMonitorObserver::SetStatusBar(CMonitorStatusBar* statusBar) {
    m_statusBar = statusBar;
}

void CQtMonitorObserver::BeginUpdate() {
    ++m_updateDepth;
}

void CQtMonitorObserver::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below zero;
    // only the outermost EndUpdate flushes.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        FlushRows();
}

void CQtMonitorObserver::FlushRows() {
    if (m_pendingRows.empty())
        return;
    m_logList.AppendLines(m_pendingRows);
    m_pendingRows.clear();
    // If any row of the batch asked to be scrolled into view, the view scrolls once to the last
    // line and the request is reset.
    if (std::exchange(m_scrollPending, false))
        m_logView.ScrollToLine(m_logList.Model().LineCount() - 1);
}

void CQtMonitorObserver::AddLogRow(const monitor::LogRow& row) {
    // m_extraCells is reused from row to row; it is cleared first so that a row without a
    // hand-over gets no cells left over from the previous row.
    m_extraCells.clear();
    if (m_handOver)
        m_handOver->FillLogColumnText(row, m_extraCells);
    m_pendingRows.push_back(m_logList.MakeLine(row, m_extraCells));
    m_scrollPending = m_scrollPending || row.scrollIntoView;
    if (m_updateDepth == 0)
        FlushRows();
}

void CQtMonitorObserver::ClearLogList() {
    // Without this, rows still waiting would be appended after the clear.
    m_pendingRows.clear();
    m_scrollPending = false;
    m_logList.ClearLines();
}

void CQtMonitorObserver::StatLineChanged(const monitor::StatLineChange& change,
                                         const monitor::StatLine& line) {
    std::vector<QString> cells;
    cells.reserve(line.cells.size());
    for (const std::string& cell : line.cells)
        cells.push_back(FromStd(cell));
    // Once the "Heard by" column exists, the cells are padded or cut to reach it and the receivers
    // go in the last cell. Example: with three cells and the column at 5, cells 3 and 4 stay empty
    // and cell 5 holds the receivers.
    if (m_statReceiverColumn >= 0) {
        cells.resize(static_cast<std::size_t>(m_statReceiverColumn) + 1);
        cells.back() = FromStd(line.receivers);
    }
    int row = -1;
    if (change.action == monitor::StatLineAction::Appended) {
        // A new line is appended with its first cell and its colour, then all of its cells are set
        // starting at column 0.
        row = m_statModel.AppendLine(cells.front(), line.colour);
        m_statModel.SetItemTexts(row, 0, cells);
    } else if (change.action == monitor::StatLineAction::Updated) {
        // The user may have sorted the list: find the line where the sort put it.
        row = m_statModel.LineOfAppendIndex(change.line);
        if (row < 0)
            return;
        m_statModel.SetItemTexts(row, 0, cells);
        if (change.colourChanged)
            m_statModel.SetLineColour(row, line.colour);
    }
    if (row >= 0 && change.scrollIntoView)
        m_statView.ScrollToLine(row);
}

void CQtMonitorObserver::ShowReceiverColumns() {
    // Rows collected so far were placed for the columns without it.
    FlushRows();
    m_logList.ShowReceiverColumn();
    if (m_statReceiverColumn < 0)
        m_statReceiverColumn = m_statModel.InsertColumn(
            -1, QStringLiteral("Heard by"),
            QStringLiteral("Receivers of the site that heard this sender, each with the "
                           "number of its telegrams it heard"));
}

void CQtMonitorObserver::ClearStatList() {
    m_statModel.Clear();
}

void CQtMonitorObserver::RebuildStatusBar(bool withStartTime) {
    if (m_statusBar)
        m_statusBar->Rebuild(withStartTime);
}

void CQtMonitorObserver::SetStatusText(monitor::StatusPart part, const std::string& text) {
    if (m_statusBar)
        m_statusBar->SetStatusText(part, FromStd(text));
}

void CQtMonitorObserver::SetStatusIcon(monitor::StatusPart part, bool on) {
    if (m_statusBar)
        m_statusBar->SetStatusIcon(part, on);
}

void CQtMonitorObserver::PassToDialogs(const TelegramStructure::BasicTelegram& telegram) {
    if (m_handOver)
        m_handOver->PassToDialogs(telegram);
}

void CQtMonitorObserver::PassToPlugins(const TelegramStructure::BasicTelegram& telegram) {
    PassToPluginsFrom(telegram, {});
}

void CQtMonitorObserver::PassToPluginsFrom(const TelegramStructure::BasicTelegram& telegram,
                                           std::string_view receiver) {
    if (m_handOver)
        m_handOver->PassToPlugins(telegram, receiver);
}

bool CQtMonitorObserver::IsReceivingDlgActive() {
    return m_handOver && m_handOver->IsReceivingDlgActive();
}

void CQtMonitorObserver::EnableConnectButton() {
    if (m_enableConnect)
        m_enableConnect();
}

void CQtMonitorObserver::OfferLogFileClear() {
    if (m_offerLogFileClear)
        m_offerLogFileClear();
}
