#pragma once
// The messages of one click to a window: found by its title and button text, or named by
// its handle.

#include "monitor/DesktopWindows.h"
#include "monitor/ViolationActions.h"

namespace monitor {

// Stateless. Runs on whichever thread may use `windows` (the click worker's).
class CClickMessage {
public:
    // By title: focus to the window, then focus and a click to its button, each only when
    // found. By handle: show, focus and click to the handle as it is (0 reaches nothing).
    static ClickResult Send(IDesktopWindows& windows, const ClickTarget& target);
};

} // namespace monitor
