#include "monitor/ClickMessage.h"

namespace monitor {

ClickResult CClickMessage::Send(IDesktopWindows& windows, const ClickTarget& target) {
    if (!target.fromTitle) {
        windows.SendWindowMessage(target.handle, WindowMessage::ShowWindow);
        windows.SendWindowMessage(target.handle, WindowMessage::SetFocus);
        windows.SendWindowMessage(target.handle, WindowMessage::Click);
        return ClickResult::Sent;
    }
    const WindowHandle window = windows.FindTopLevelWindow(target.windowTitle);
    if (window == 0)
        return ClickResult::NoWindow;
    windows.SendWindowMessage(window, WindowMessage::SetFocus);
    const WindowHandle button = windows.FindChildWindow(window, target.windowButton);
    if (button == 0)
        return ClickResult::NoButton;
    windows.SendWindowMessage(button, WindowMessage::SetFocus);
    windows.SendWindowMessage(button, WindowMessage::Click);
    return ClickResult::Sent;
}

} // namespace monitor
