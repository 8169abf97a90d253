#include "logger/QueueNotifyTarget.h"

namespace logger {

void CQueueNotifyTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_telegramMessage)
        return;
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({message, wParam, lParam});
    }
    m_posted.notify_one();
}

void CQueueNotifyTarget::Wait(std::chrono::milliseconds timeout, std::deque<SNotifyMessage>& out) {
    std::unique_lock lock(m_lock);
    m_posted.wait_for(lock, timeout, [this] { return m_woken || !m_queue.empty(); });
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
