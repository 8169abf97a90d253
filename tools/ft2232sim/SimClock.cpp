#include "ft2232sim/SimClock.h"

#include <thread>

void CSimClock::Sleep(DWORD milliseconds) {
    m_now += milliseconds;
    ++m_sleeps;
    // Lets other threads run where a real sleep would have.
    std::this_thread::yield();
}
