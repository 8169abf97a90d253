#pragma once
// The monitor engine's window side for a program without a window: there is no list, no
// status bar and no dialog or plug-in to hand telegrams to, so nothing is shown; the log
// file, which the engine writes itself, is the output.

#include "monitor/MonitorObserver.h"

#include <cstdint>

namespace logger {

// One thread (the logger's main loop). Counts the rows the engine produced, for tests.
class CLoggerObserver final : public monitor::IMonitorObserver {
public:
    void AddLogRow(const monitor::LogRow&) override { ++m_rows; }
    void ClearLogList() override {}
    void StatLineChanged(const monitor::StatLineChange&, const monitor::StatLine&) override {}
    void ClearStatList() override {}
    void RebuildStatusBar(bool) override {}
    void SetStatusText(monitor::StatusPart, const std::string&) override {}
    void SetStatusIcon(monitor::StatusPart, bool) override {}
    void PassToDialogs(const TelegramStructure::BasicTelegram&) override {}
    void PassToPlugins(const TelegramStructure::BasicTelegram&) override {}
    bool IsReceivingDlgActive() override { return false; }
    void EnableConnectButton() override {}
    void OfferLogFileClear() override {}

    std::uint64_t Rows() const { return m_rows; }

private:
    std::uint64_t m_rows = 0;
};

} // namespace logger
