#pragma once

#include "monitor/LogRow.h"

#include "linkwell/BasicTelegram.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where the monitor hands a processed telegram on: the registered sending dialogs and the
// loaded plug-ins, which may also fill their own columns of a log line. The main program
// implements it over its module object and plug-in host; without one the monitor hands
// nothing on.
//
// Called on the user-interface thread from inside the receive processing.
class CTelegramHandOver {
public:
    virtual ~CTelegramHandOver() = default;

    // A copy to every registered sending dialog.
    virtual void PassToDialogs(const TelegramStructure::BasicTelegram& telegram) = 0;
    // To every loaded plug-in, in load order, with the name of the receiver that heard it
    // (empty for a port of one receiver).
    virtual void PassToPlugins(const TelegramStructure::BasicTelegram& telegram,
                               std::string_view receiver) = 0;
    // A sending dialog waits for an answer: the Connect button stays as the dialog left it.
    virtual bool IsReceivingDlgActive() = 0;
    // Asks every loaded plug-in, in load order, for the texts of its columns in the line of
    // `row`; appends pairs of column index and text to `cells`.
    virtual void FillLogColumnText(const monitor::LogRow& row,
                                   std::vector<std::pair<int, std::string>>& cells) = 0;
};
