#pragma once

#include "linkwell/Types.h"

#include <cstdint>
#include <functional>

// The window timers of a sending dialog, numbered like the dialog's timer ids. A started
// timer fires every interval until it is stopped; starting a running id restarts it with
// the new interval. The dialogs use this interface so that tests can fire the timers
// themselves instead of waiting.
//
// No timer fires faster than every kMinIntervalMs: the dialogs' loop periods were chosen
// with window timers that never fire faster than that, and a loop at 0 ms would otherwise
// flood the module, the log list and the log file with thousands of telegrams a second.
// The dialogs' fields may still show the smaller value the user typed.
//
// Thread affinity: the user-interface thread; the callback runs there too.
class CDialogTimers {
public:
    using Callback = std::function<void(UINT id)>;

    virtual ~CDialogTimers() = default;

    // Called with the id of every timer that fires.
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    static constexpr std::uint32_t kMinIntervalMs = 10;

    // Starts (or restarts) `id`; intervals below kMinIntervalMs run at kMinIntervalMs.
    void Start(UINT id, std::uint32_t intervalMs) {
        StartTimer(id, intervalMs < kMinIntervalMs ? kMinIntervalMs : intervalMs);
    }
    virtual void Stop(UINT id) = 0;
    virtual bool IsRunning(UINT id) const = 0;

protected:
    // `intervalMs` is at least kMinIntervalMs.
    virtual void StartTimer(UINT id, std::uint32_t intervalMs) = 0;

    void Fire(UINT id) {
        if (m_callback)
            m_callback(id);
    }

private:
    Callback m_callback;
};
