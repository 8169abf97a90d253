#pragma once

#include "updater/UpdateRecord.h"

namespace updater {

// The windows of the "-gui" mode. All calls come from the thread that runs the check.
class IUpdateUi {
public:
    virtual ~IUpdateUi() = default;
    // Starts the windowing framework, before anything else is shown; false when it cannot
    // be started. Called at most once.
    virtual bool Start() = 0;
    // Modal message box: the installed version is the newest. Returns when it is closed.
    virtual void ShowLatest(const CUpdateRecord& record) = 0;
    // Modal update window for a newer version. Returns when it is closed.
    virtual void ShowUpdate(const CUpdateRecord& record) = 0;
};

} // namespace updater
