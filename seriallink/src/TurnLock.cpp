#include "TurnLock.h"

CTurnLock::~CTurnLock() = default;

void CTurnLock::lock() {
    std::unique_lock state(m_state);
    const std::uint64_t ticket = m_nextTicket++;
    m_turnChanged.wait(state, [&] { return m_serving == ticket; });
}

bool CTurnLock::try_lock() {
    std::lock_guard state(m_state);
    if (m_nextTicket != m_serving) {
        return false;
    }
    ++m_nextTicket;
    return true;
}

void CTurnLock::unlock() {
    {
        std::lock_guard state(m_state);
        ++m_serving;
    }
    // Every waiter checks whether its ticket is now served; waiters are few (the receiving
    // thread and a sender or two), so waking them all costs nothing worth a queue of events.
    m_turnChanged.notify_all();
}

unsigned CTurnLock::WaitingCount() const {
    std::lock_guard state(m_state);
    return m_nextTicket == m_serving ? 0u : static_cast<unsigned>(m_nextTicket - m_serving - 1);
}
