/*
 * Turns a violation reported by the statistics into the switched-on actions through the actions
 * interface, and runs the options dialog's test click through that same interface. The settings
 * are copied in and can be replaced at any time. OnViolation and ReleaseDtr read whatever is
 * current, so DTR is switched off only while the DTR action is still on.
 */
#include "monitor/ViolationHandler.h"

#include <cstdio>
#include <utility>

namespace monitor {

CViolationHandler::CViolationHandler(IViolationActions& actions, ViolationSettings settings)
    : m_actions(actions), m_settings(std::move(settings)) {}

// snprintf cuts the text to the 320-byte buffer. The milliseconds follow the comma, and ID and
// status print as lower-case hexadecimal without padding.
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
        m_actions.SendClick(Target(m_settings), {}); // missing targets are silent here
    if (m_settings.triggerDtr)
        m_actions.SetDtr(true);
    if (m_settings.beep)
        m_actions.Beep();
}

void CViolationHandler::ReleaseDtr() {
    if (m_settings.triggerDtr)
        m_actions.SetDtr(false);
}

ClickTarget CViolationHandler::Target(const ViolationSettings& values) {
    return ClickTarget{values.fromTitle, values.windowTitle, values.windowButton, values.handle};
}

void CViolationHandler::TestClick(const ViolationSettings& values, IMonitorDialogs& dialogs,
                                  std::function<void(bool sent)> done) {
    // The lambda copies the values, so the title and button texts in the warnings stay valid
    // however late the result comes. Only dialogs is held by reference, and done hears true only
    // for Sent.
    m_actions.SendClick(
        Target(values), [values, &dialogs, done = std::move(done)](ClickResult result) {
            switch (result) {
            case ClickResult::Sent:
                break;
            case ClickResult::NoWindow:
                dialogs.ShowMessage("Window with title '" + values.windowTitle + "' not found!",
                                    kProgramName, MessageIcon::Warning);
                break;
            case ClickResult::NoButton:
                dialogs.ShowMessage("Window '" + values.windowTitle +
                                        "' contains no button with name '" + values.windowButton +
                                        "' not found!",
                                    kProgramName, MessageIcon::Warning);
                break;
            }
            if (done)
                done(result == ClickResult::Sent);
        });
}

} // namespace monitor
