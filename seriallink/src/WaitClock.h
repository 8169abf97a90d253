#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <memory>

// The millisecond tick counter and the sleep a back end uses for its polls and waits.
// Tests pass a virtual clock so that waits are exact and take no real time.
// Threads: implementations are safe to call from any thread.
class LINKWELL_EXPORT CWaitClock {
public:
    CWaitClock() = default;
    CWaitClock(const CWaitClock&) = delete;
    CWaitClock& operator=(const CWaitClock&) = delete;
    virtual ~CWaitClock();

    // Milliseconds since an arbitrary start; wraps around after 2^32 ms, so compare
    // differences, never absolute values.
    virtual DWORD GetTickCount() = 0;
    // Blocks the calling thread for `milliseconds`.
    virtual void Sleep(DWORD milliseconds) = 0;

    // The process's steady clock with real sleeps; shared, never null.
    static std::shared_ptr<CWaitClock> System();
};
