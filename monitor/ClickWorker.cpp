#include "monitor/ClickWorker.h"

#include "monitor/ClickMessage.h"

#include <algorithm>
#include <utility>

namespace monitor {

CClickWorker::CClickWorker(Post post) : m_post(std::move(post)) {}

CClickWorker::~CClickWorker() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CClickWorker::Submit(IDesktopWindows& windows, ClickTarget target, Done done) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!done && std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Job& job) {
                return !job.done && job.windows == &windows && job.target == target;
            }))
            return;
        m_waiting.push_back(Job{&windows, std::move(target), std::move(done)});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void CClickWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty() && !m_running; });
}

void CClickWorker::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = true;
        lock.unlock();
        const ClickResult result = CClickMessage::Send(*job.windows, job.target);
        if (job.done)
            m_post([done = std::move(job.done), result] { done(result); });
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

} // namespace monitor
