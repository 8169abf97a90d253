/*
 * Implements CWaitClock with the monotonic steady clock, so ticks never jump with wall-clock
 * changes, and real thread sleeps.
 */
#include "SteadyWaitClock.h"

#include <chrono>
#include <thread>

DWORD CSteadyWaitClock::GetTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Truncation to 32 bits is the intended wrap-around.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void CSteadyWaitClock::Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
