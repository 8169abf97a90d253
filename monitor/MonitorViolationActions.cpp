#include "monitor/MonitorViolationActions.h"

#include "monitor/MonitorEngine.h"

#include "linkwell/SerialDevice.h"

#include <utility>

namespace monitor {

CMonitorViolationActions::CMonitorViolationActions(CMonitorEngine& engine, CLinkwell& link,
                                                   IDesktopWindows& windows, Beeper beep)
    : m_engine(engine), m_link(link), m_windows(&windows), m_beep(std::move(beep)) {}

void CMonitorViolationActions::WriteLog(const std::string& text) {
    // The result has been taken over by the engine's status icons already.
    (void)m_engine.AppendToLog(text);
}

WindowHandle CMonitorViolationActions::FindTopLevelWindow(const std::string& title) {
    return m_windows->FindTopLevelWindow(title);
}

WindowHandle CMonitorViolationActions::FindChildWindow(WindowHandle parent,
                                                       const std::string& text) {
    return m_windows->FindChildWindow(parent, text);
}

void CMonitorViolationActions::SendWindowMessage(WindowHandle window, WindowMessage message) {
    m_windows->SendWindowMessage(window, message);
}

void CMonitorViolationActions::SetDtr(bool on) {
    // Back ends without a DTR line refuse the call; receiving goes on regardless.
    (void)m_link.CallFunction(FN_SERIAL_SET_DTR, on ? 1 : 0, 0, 0, 0);
}

void CMonitorViolationActions::Beep() {
    if (m_beep)
        m_beep();
}

} // namespace monitor
