#include "monitor/MonitorViolationActions.h"

#include "monitor/MonitorEngine.h"

#include "linkwell/DeviceFunctions.h"

#include <utility>

namespace monitor {

CMonitorViolationActions::CMonitorViolationActions(CMonitorEngine& engine, CLinkwell& link,
                                                   IDesktopWindows& windows, Beeper beep,
                                                   CClickWorker::Post post)
    : m_engine(engine), m_link(link), m_windows(&windows), m_beep(std::move(beep)),
      m_clicks(std::move(post)) {}

void CMonitorViolationActions::WriteLog(const std::string& text) {
    // The result has been taken over by the engine's status icons already.
    (void)m_engine.AppendToLog(text);
}

void CMonitorViolationActions::SendClick(const ClickTarget& target,
                                         std::function<void(ClickResult)> done) {
    m_clicks.Submit(*m_windows, target, std::move(done));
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
