#pragma once

#include "linkwell/Types.h"

#include <cstdint>
#include <functional>

// The window timers of a sending dialog, numbered like the dialog's timer ids. A started
// timer fires every interval until it is stopped; starting a running id restarts it with
// the new interval. The dialogs use this interface so that tests can fire the timers
// themselves instead of waiting.
//
// Thread affinity: the user-interface thread; the callback runs there too.
class CDialogTimers {
public:
    using Callback = std::function<void(UINT id)>;

    virtual ~CDialogTimers() = default;

    // Called with the id of every timer that fires.
    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    virtual void Start(UINT id, std::uint32_t intervalMs) = 0;
    virtual void Stop(UINT id) = 0;
    virtual bool IsRunning(UINT id) const = 0;

protected:
    void Fire(UINT id) {
        if (m_callback)
            m_callback(id);
    }

private:
    Callback m_callback;
};
