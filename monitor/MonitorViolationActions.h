#pragma once
// The real effects of a time-limit violation: the line goes to the monitor's log file, the
// click to another program's window, the DTR line through the library's function 202 and the
// beep to whatever the front end plays.

#include "monitor/ClickWorker.h"
#include "monitor/DesktopWindows.h"
#include "monitor/ViolationActions.h"

#include "linkwell/Linkwell.h"

#include <functional>
#include <string>

namespace monitor {

class CMonitorEngine;

// User-interface thread only. Keeps references to the engine, the link and the windows,
// which must outlive it. The click messages run on a worker thread of their own, one at a
// time; their results come back through `post` (see CClickWorker). A failed DTR call and a log line
// that cannot be written are not reported here: the engine already shows a failed log write in the
// status bar, and a port without DTR (or a closed one) must not stop receiving.
class CMonitorViolationActions final : public IViolationActions {
public:
    using Beeper = std::function<void()>;

    CMonitorViolationActions(CMonitorEngine& engine, CLinkwell& link, IDesktopWindows& windows,
                             Beeper beep, CClickWorker::Post post);

    // Where the click messages go from now on; must outlive this object.
    void SetWindows(IDesktopWindows& windows) { m_windows = &windows; }
    // Returns when every click asked for so far has been sent and its result posted.
    void WaitForClicks() { m_clicks.WaitIdle(); }

    void WriteLog(const std::string& text) override;
    void SendClick(const ClickTarget& target, std::function<void(ClickResult)> done) override;
    void SetDtr(bool on) override;
    void Beep() override;

private:
    CMonitorEngine& m_engine;
    CLinkwell& m_link;
    IDesktopWindows* m_windows;
    Beeper m_beep;
    CClickWorker m_clicks; // last: its thread ends before the rest goes
};

} // namespace monitor
