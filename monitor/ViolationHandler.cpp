#include "monitor/ViolationHandler.h"

#include <cstdio>
#include <utility>

namespace monitor {

CViolationHandler::CViolationHandler(IViolationActions& actions, ViolationSettings settings)
    : m_actions(actions), m_settings(std::move(settings)) {}

std::string CViolationHandler::FormatLogLine(const StatEntry& entry, const SYSTEMTIME& now) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "****** TViolation at : %02d:%02d:%02d, %03d ID:0x%x, CHOICE:%d, STATUS:0x%x, "
                  "TLIMIT:%d[ms], Time ellapsed since last telegram: %d [ms] ******\n",
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, entry.m_id, entry.m_org,
                  static_cast<unsigned>(entry.m_status), entry.m_timeLimit,
                  entry.m_elapsedSinceLast);
    return line;
}

void CViolationHandler::OnViolation(const StatEntry& entry, const SYSTEMTIME& now) {
    if (m_settings.addLog)
        m_actions.WriteLog(FormatLogLine(entry, now));
    if (m_settings.sendClick)
        SendClick(m_settings);
    if (m_settings.triggerDtr)
        m_actions.SetDtr(true);
    if (m_settings.beep)
        m_actions.Beep();
}

void CViolationHandler::ReleaseDtr() {
    if (m_settings.triggerDtr)
        m_actions.SetDtr(false);
}

CViolationHandler::ClickResult CViolationHandler::SendClick(const ViolationSettings& values) {
    if (!values.fromTitle) {
        m_actions.SendWindowMessage(values.handle, WindowMessage::ShowWindow);
        m_actions.SendWindowMessage(values.handle, WindowMessage::SetFocus);
        m_actions.SendWindowMessage(values.handle, WindowMessage::Click);
        return ClickResult::Sent;
    }
    const WindowHandle window = m_actions.FindTopLevelWindow(values.windowTitle);
    if (window == 0)
        return ClickResult::NoWindow;
    m_actions.SendWindowMessage(window, WindowMessage::SetFocus);
    const WindowHandle button = m_actions.FindChildWindow(window, values.windowButton);
    if (button == 0)
        return ClickResult::NoButton;
    m_actions.SendWindowMessage(button, WindowMessage::SetFocus);
    m_actions.SendWindowMessage(button, WindowMessage::Click);
    return ClickResult::Sent;
}

bool CViolationHandler::TestClick(const ViolationSettings& values, IMonitorDialogs& dialogs) {
    switch (SendClick(values)) {
    case ClickResult::Sent:
        return true;
    case ClickResult::NoWindow:
        dialogs.ShowMessage("Window with title '" + values.windowTitle + "' not found!",
                            kProgramName, MessageIcon::Warning);
        return false;
    case ClickResult::NoButton:
        dialogs.ShowMessage("Window '" + values.windowTitle + "' contains no button with name '" +
                                values.windowButton + "' not found!",
                            kProgramName, MessageIcon::Warning);
        return false;
    }
    return false;
}

} // namespace monitor
