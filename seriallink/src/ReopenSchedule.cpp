/*
 * Counts reopen pauses in ticks of the given clock. Start sets the first pause, WaitBeforeTry
 * counts it down, and Failed restarts from now with the pause doubled.
 */
#include "ReopenSchedule.h"

#include <algorithm>

CReopenSchedule::CReopenSchedule(std::shared_ptr<CWaitClock> clock) : m_clock(std::move(clock)) {}

void CReopenSchedule::Start() {
    m_active = true;
    m_from = m_clock->GetTickCount();
    m_pause = FIRST_PAUSE_MS;
    m_failed = 0;
}

void CReopenSchedule::Stop() {
    m_active = false;
    m_pause = FIRST_PAUSE_MS;
}

DWORD CReopenSchedule::WaitBeforeTry() {
    if (!m_active)
        return 0;
    // Differences of the wrapping tick counter stay right across the wrap.
    const DWORD passed = m_clock->GetTickCount() - m_from;
    // With a pause of 1000 and 300 ms passed, 700 remain.
    return passed >= m_pause ? 0 : m_pause - passed;
}

void CReopenSchedule::Failed() {
    ++m_failed;
    m_from = m_clock->GetTickCount();
    // Pauses run 1000, 2000, 4000, then stay at 5000.
    m_pause = std::min<DWORD>(m_pause * 2, MAX_PAUSE_MS);
}
