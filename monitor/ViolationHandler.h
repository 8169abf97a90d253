#pragma once
// Runs the configured actions of a time-limit violation and switches the DTR line off when
// a limited sender is heard again in time.

#include "monitor/MonitorDialogs.h"
#include "monitor/StatEntry.h"
#include "monitor/ViolationActions.h"
#include "monitor/ViolationSink.h"

#include <functional>
#include <string>

namespace monitor {

// The settings of the "TViolation" section that decide the actions.
struct ViolationSettings {
    bool addLog = false;     // m_bTViolationAddLog
    bool triggerDtr = false; // m_bTViolationTriggerDTR
    bool sendClick = false;  // m_bTViolationSendClickMessage
    bool beep = false;       // m_bTViolationBeep
    bool fromTitle = true;   // m_bTViolationFromTitle: find the target by title
    std::string windowTitle = "KBX62_SW  V.1.0.0.1 "; // m_sTViolationWindowTitle
    std::string windowButton = "&Stop";               // m_sTViolationWindowButton
    WindowHandle handle = 0;                          // m_iTViolationHandler
};

// User-interface thread only. Keeps a reference to the actions, which must outlive it.
class CViolationHandler final : public IViolationSink {
public:
    explicit CViolationHandler(IViolationActions& actions, ViolationSettings settings = {});

    void SetSettings(const ViolationSettings& settings) { m_settings = settings; }
    const ViolationSettings& Settings() const { return m_settings; }

    // In order, each when its setting is on: log line, click message, DTR on, beep.
    void OnViolation(const StatEntry& entry, const SYSTEMTIME& now) override;
    // DTR off, when the DTR action is on.
    void ReleaseDtr() override;

    // "Test click message" of the options dialog: the click with the given values, and a
    // message when the window or its button is missing. Returns at once; when the click has
    // been sent or found missing, `done` (may be empty) hears whether it was sent. `dialogs`
    // must outlive the click.
    void TestClick(const ViolationSettings& values, IMonitorDialogs& dialogs,
                   std::function<void(bool sent)> done = {});

    // "****** TViolation at : hh:mm:ss, mmm ID:0x..., CHOICE:..., STATUS:0x..., TLIMIT:...
    // [ms], Time ellapsed since last telegram: ... [ms] ******\n"
    static std::string FormatLogLine(const StatEntry& entry, const SYSTEMTIME& now);

    static ClickTarget Target(const ViolationSettings& values);

private:
    IViolationActions& m_actions;
    ViolationSettings m_settings;
};

} // namespace monitor
