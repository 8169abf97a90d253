#pragma once

#include "WaitClock.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <memory>

// When to try again to open a port that went away (adapter unplugged, module simulator
// ended): the first try FIRST_PAUSE_MS after the loss was noticed, then after every failed
// try a pause twice as long as the one before, up to MAX_PAUSE_MS. So a port is never tried
// more than once a second, and a port gone for the weekend costs a try every few seconds.
//
// Not thread-safe: one thread (the receiving thread) uses it. The clock decides what "now"
// is, so tests drive the schedule without waiting.
class LINKWELL_EXPORT CReopenSchedule {
public:
    static constexpr DWORD FIRST_PAUSE_MS = 1000;
    static constexpr DWORD MAX_PAUSE_MS = 5000;

    explicit CReopenSchedule(std::shared_ptr<CWaitClock> clock = CWaitClock::System());

    // The port was found gone now: the first try is due FIRST_PAUSE_MS from now.
    void Start();
    // The port is back (or receiving stopped): no try is due any more.
    void Stop();
    // True between Start and Stop.
    bool IsActive() const { return m_active; }
    // Milliseconds until the next try is due; 0 when it is due now (or not active).
    DWORD WaitBeforeTry();
    // A try failed now: the next one is due after the doubled pause.
    void Failed();
    // The pause before the next try in milliseconds.
    DWORD Pause() const { return m_pause; }
    // Tries that failed since Start.
    DWORD FailedTries() const { return m_failed; }

private:
    std::shared_ptr<CWaitClock> m_clock;
    bool m_active = false;
    DWORD m_from = 0; // tick count the pause runs from
    DWORD m_pause = FIRST_PAUSE_MS;
    DWORD m_failed = 0;
};
