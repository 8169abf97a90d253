#pragma once
// What the monitor window does for the engine. The engine decides every line, text, colour
// and icon; the window only shows them and forwards telegrams to the dialogs and plug-ins.
// Tests implement it with a recording fake.

#include "monitor/LogRow.h"
#include "monitor/StatLines.h"
#include "monitor/StatusBar.h"

#include "linkwell/BasicTelegram.h"

#include <string>
#include <string_view>

namespace monitor {

// Called on the user-interface thread, from inside the engine's operations.
class IMonitorObserver {
public:
    virtual ~IMonitorObserver() = default;

    // A receive tick (or another operation that may add many rows) begins and ends: a window
    // may collect the rows in between and append them in one go.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    // Appends the row to the log list (dropping the oldest line at the line limit): the
    // named cells at their column positions, the raw cells from the first raw byte column
    // on, the colour; then asks every loaded plug-in, in load order, for its column texts
    // (FillLogColumnText) and sets them in the row; scrolls to it when row.scrollIntoView.
    // The engine writes the file line itself.
    virtual void AddLogRow(const LogRow& row) = 0;
    // Removes every line of the log list.
    virtual void ClearLogList() = 0;

    // Shows a line of the statistics list that was appended or updated (change.action is
    // never ListFull here): cells, colour, scrolling as `change` says.
    virtual void StatLineChanged(const StatLineChange& change, const StatLine& line) = 0;
    // Removes every line of the statistics list.
    virtual void ClearStatList() = 0;
    // The first telegram that names its receiver arrived (a port that relays several
    // receivers): from now on the log list shows a receiver column (LogRow::receiver) and
    // the statistics list the receivers that hear each sender (StatLine::receivers). Called
    // once per engine, before the row of that telegram.
    virtual void ShowReceiverColumns() {}

    // Builds the status bar anew from kStatusBarParts (first texts, every icon off); the
    // start-time parts only when `withStartTime`.
    virtual void RebuildStatusBar(bool withStartTime) = 0;
    virtual void SetStatusText(StatusPart part, const std::string& text) = 0;
    // Switches an icon part on or off and redraws the bar at once.
    virtual void SetStatusIcon(StatusPart part, bool on) = 0;

    // Hand-over of a processed telegram: a copy to every registered sending dialog
    // (ModulCom::PassRcvTelegramToDlg), then to every loaded plug-in in load order
    // (TelReceived).
    virtual void PassToDialogs(const TelegramStructure::BasicTelegram& telegram) = 0;
    virtual void PassToPlugins(const TelegramStructure::BasicTelegram& telegram) = 0;
    // The hand-over to the plug-ins with the name of the receiver that heard the telegram
    // (empty for a port of one receiver); what the engine calls. By default PassToPlugins.
    virtual void PassToPluginsFrom(const TelegramStructure::BasicTelegram& telegram,
                                   std::string_view receiver) {
        (void)receiver;
        PassToPlugins(telegram);
    }
    // ModulCom::IsReceivingDlgActive.
    virtual bool IsReceivingDlgActive() = 0;
    virtual void EnableConnectButton() = 0;

    // "Clear &All", after the windows are cleared: asks whether the log file is to be
    // emptied too and does so on Yes (CLogFileActions::ClearLogFile).
    virtual void OfferLogFileClear() = 0;
};

} // namespace monitor
