#pragma once
// Windows of other programs on the desktop, as far as a time-limit violation needs them:
// find a window and its button, and send them focus, show and click messages. The real one
// reaches the windows over the desktop's accessibility bus; tests use a recording fake.

#include "monitor/ViolationActions.h"

#include <string>

namespace monitor {

// Calls block until the target program answers. They come from one thread at a time: the
// window's click worker (CClickWorker), so that neither a hung target nor the program's own
// windows, which the user-interface thread serves, stall the window. A handle returned by a
// Find call stays valid until the next FindTopLevelWindow; other handle values are the
// desktop's own window ids. Nothing is reported back: a message to a window that is gone (or
// to handle 0) does nothing.
class IDesktopWindows {
public:
    virtual ~IDesktopWindows() = default;
    // The top-level window whose title is exactly `title`, or 0.
    virtual WindowHandle FindTopLevelWindow(const std::string& title) = 0;
    // The push button inside `parent` whose text is exactly `text`, or 0.
    virtual WindowHandle FindChildWindow(WindowHandle parent, const std::string& text) = 0;
    virtual void SendWindowMessage(WindowHandle window, WindowMessage message) = 0;
};

} // namespace monitor
