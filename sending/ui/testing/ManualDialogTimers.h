#pragma once

#include "sending/ui/DialogTimers.h"

#include <map>

// Dialog timers for tests: nothing runs by itself; the test fires a running timer with
// Tick, at once, as often as it likes. Not thread-safe; the test's thread.
class CManualDialogTimers : public CDialogTimers {
public:
    void Stop(UINT id) override { m_running.erase(id); }
    bool IsRunning(UINT id) const override { return m_running.count(id) != 0; }

    // The interval of a running timer; 0 when it is not running.
    std::uint32_t Interval(UINT id) const {
        const auto it = m_running.find(id);
        return it == m_running.end() ? 0 : it->second;
    }
    // Fires `id` once when it runs; false when it does not.
    bool Tick(UINT id) {
        if (!IsRunning(id))
            return false;
        Fire(id);
        return true;
    }
    std::size_t RunningCount() const { return m_running.size(); }

protected:
    void StartTimer(UINT id, std::uint32_t intervalMs) override { m_running[id] = intervalMs; }

private:
    std::map<UINT, std::uint32_t> m_running;
};
