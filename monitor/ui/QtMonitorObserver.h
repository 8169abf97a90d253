#pragma once

#include "monitor/MonitorObserver.h"
#include "monitor/ui/LogList.h"

#include <QPointer>

#include <functional>
#include <vector>

class CLogListModel;
class CLogListView;
class CMonitorStatusBar;
class CTelegramHandOver;

// Shows what the monitor engine decided in the Qt widgets of the monitor form: log rows in
// the log list (collected between BeginUpdate and EndUpdate and appended in one go, so a
// receive tick of hundreds of telegrams costs one insertion), statistics lines, status bar
// parts; hands telegrams on through a CTelegramHandOver.
//
// Threads: the user-interface thread. The lists, views and hand-over must outlive this
// object or be replaced first; the status bar may be destroyed at any time (it is then no
// longer updated).
class CQtMonitorObserver final : public monitor::IMonitorObserver {
public:
    CQtMonitorObserver(CLogList& logList, CLogListModel& statModel, CLogListView& logView,
                       CLogListView& statView);

    void SetStatusBar(CMonitorStatusBar* statusBar);
    // May be null: nothing is handed on.
    void SetHandOver(CTelegramHandOver* handOver) { m_handOver = handOver; }
    void SetEnableConnectButton(std::function<void()> handler) {
        m_enableConnect = std::move(handler);
    }
    void SetOfferLogFileClear(std::function<bool()> handler) {
        m_offerLogFileClear = std::move(handler);
    }

    void BeginUpdate() override;
    void EndUpdate() override;
    void AddLogRow(const monitor::LogRow& row) override;
    void ClearLogList() override;
    void StatLineChanged(const monitor::StatLineChange& change,
                         const monitor::StatLine& line) override;
    void ClearStatList() override;
    void ShowReceiverColumns() override;
    void RebuildStatusBar(bool withStartTime) override;
    void SetStatusText(monitor::StatusPart part, const std::string& text) override;
    void SetStatusIcon(monitor::StatusPart part, bool on) override;
    void PassToDialogs(const TelegramStructure::BasicTelegram& telegram) override;
    void PassToPlugins(const TelegramStructure::BasicTelegram& telegram) override;
    void PassToPluginsFrom(const TelegramStructure::BasicTelegram& telegram,
                           std::string_view receiver) override;
    bool IsReceivingDlgActive() override;
    void EnableConnectButton() override;
    void OfferLogFileClear() override;

private:
    void FlushRows();

    CLogList& m_logList;
    CLogListModel& m_statModel;
    CLogListView& m_logView;
    CLogListView& m_statView;
    QPointer<CMonitorStatusBar> m_statusBar;
    CTelegramHandOver* m_handOver = nullptr;
    std::function<void()> m_enableConnect;
    std::function<bool()> m_offerLogFileClear;

    int m_updateDepth = 0;
    std::vector<CLogListModel::SNewLine> m_pendingRows;
    bool m_scrollPending = false; // a pending row asked to be scrolled into view
    CLogList::ExtraCells m_extraCells;
    int m_statReceiverColumn = -1; // the statistics list's "Heard by" column, once shown
};
