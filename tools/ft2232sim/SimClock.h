#pragma once

#include "WaitClock.h"

#include <atomic>

// A virtual millisecond clock: Sleep advances it at once instead of blocking, so waits
// of the back end are exact and cost no real time. Thread-safe.
class CSimClock final : public CWaitClock {
public:
    DWORD GetTickCount() override { return m_now.load(); }
    void Sleep(DWORD milliseconds) override;
    // Moves the clock on without counting a sleep.
    void Advance(DWORD milliseconds) { m_now += milliseconds; }
    // Number of Sleep calls so far.
    DWORD SleepCount() const { return m_sleeps.load(); }

private:
    std::atomic<DWORD> m_now{0};
    std::atomic<DWORD> m_sleeps{0};
};
