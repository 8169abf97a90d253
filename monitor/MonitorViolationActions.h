#pragma once
// The real effects of a time-limit violation: the line goes to the monitor's log file, the
// click to another program's window, the DTR line through the library's function 202 and the
// beep to whatever the front end plays.

#include "monitor/DesktopWindows.h"
#include "monitor/ViolationActions.h"

#include "linkwell/Linkwell.h"

#include <functional>
#include <string>

namespace monitor {

class CMonitorEngine;

// User-interface thread only. Keeps references to the engine, the link and the windows,
// which must outlive it. A failed DTR call and a log line that cannot be written are not
// reported here: the engine already shows a failed log write in the status bar, and a port
// without DTR (or a closed one) must not stop receiving.
class CMonitorViolationActions final : public IViolationActions {
public:
    using Beeper = std::function<void()>;

    CMonitorViolationActions(CMonitorEngine& engine, CLinkwell& link, IDesktopWindows& windows,
                             Beeper beep);

    // Where the click messages go from now on; must outlive this object.
    void SetWindows(IDesktopWindows& windows) { m_windows = &windows; }

    void WriteLog(const std::string& text) override;
    WindowHandle FindTopLevelWindow(const std::string& title) override;
    WindowHandle FindChildWindow(WindowHandle parent, const std::string& text) override;
    void SendWindowMessage(WindowHandle window, WindowMessage message) override;
    void SetDtr(bool on) override;
    void Beep() override;

private:
    CMonitorEngine& m_engine;
    CLinkwell& m_link;
    IDesktopWindows* m_windows;
    Beeper m_beep;
};

} // namespace monitor
