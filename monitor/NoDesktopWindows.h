#pragma once

#include "monitor/DesktopWindows.h"

namespace monitor {

// A desktop without other programs' windows: every search finds nothing, so a click message
// goes nowhere. For a program without a desktop, and for a window that was handed none.
// Stateless; any thread.
class CNoDesktopWindows final : public IDesktopWindows {
public:
    WindowHandle FindTopLevelWindow(const std::string&) override { return 0; }
    WindowHandle FindChildWindow(WindowHandle, const std::string&) override { return 0; }
    void SendWindowMessage(WindowHandle, WindowMessage) override {}
};

} // namespace monitor
