#include "tools/pokeline/Pokeline.h"

void CPokeline::Poke(const std::string& time) {
    ++m_clicks;
    m_last = time;
}

std::string CPokeline::CountText() const {
    return "Clicks received: " + std::to_string(m_clicks);
}

std::string CPokeline::LastText() const {
    return "Last click: " + (m_last.empty() ? std::string("none") : m_last);
}

std::string CPokeline::SendClick(monitor::IDesktopWindows& windows, const std::string& title,
                                 const std::string& button) {
    const monitor::WindowHandle window = windows.FindTopLevelWindow(title);
    if (window == 0)
        return "No window with title '" + title + "'.";
    windows.SendWindowMessage(window, monitor::WindowMessage::SetFocus);
    const monitor::WindowHandle target = windows.FindChildWindow(window, button);
    if (target == 0)
        return "Window '" + title + "' has no button '" + button + "'.";
    windows.SendWindowMessage(target, monitor::WindowMessage::SetFocus);
    windows.SendWindowMessage(target, monitor::WindowMessage::Click);
    return "Click sent to '" + button + "' in '" + title + "'.";
}
