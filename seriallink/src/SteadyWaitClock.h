#pragma once

#include "WaitClock.h"

// CWaitClock over std::chrono::steady_clock with real sleeps.
class CSteadyWaitClock final : public CWaitClock {
public:
    DWORD GetTickCount() override;
    void Sleep(DWORD milliseconds) override;
};
