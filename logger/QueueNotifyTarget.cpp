/*
 * Hands the receiving thread's notifications to the main loop: PostMessage queues them under a
 * mutex and signals the condition variable, while telegram notices end only a Wait that armed
 * m_wakeOnTelegram.
 */
#include "logger/QueueNotifyTarget.h"

namespace logger {

void CQueueNotifyTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_telegramMessage) {
        // Cheap for the many telegrams nobody waits for: one atomic read.
        if (!m_wakeOnTelegram.load(std::memory_order_relaxed) || !m_wakeOnTelegram.exchange(false))
            return;
        {
            std::lock_guard lock(m_lock);
            m_woken = true;
        }
        m_posted.notify_one();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({message, wParam, lParam});
    }
    m_posted.notify_one();
}

void CQueueNotifyTarget::Wait(std::chrono::milliseconds timeout, std::deque<SNotifyMessage>& out,
                              bool wakeOnTelegram) {
    std::unique_lock lock(m_lock);
    m_wakeOnTelegram = wakeOnTelegram;
    m_posted.wait_for(lock, timeout, [this] { return m_woken || !m_queue.empty(); });
    // Disarmed before Wait returns, so telegrams during the next tick cost one atomic read each.
    m_wakeOnTelegram = false;
    while (!m_queue.empty()) {
        out.push_back(m_queue.front());
        m_queue.pop_front();
    }
    m_woken = false;
}

void CQueueNotifyTarget::Wake() {
    {
        std::lock_guard lock(m_lock);
        m_woken = true;
    }
    m_posted.notify_one();
}

} // namespace logger
