#pragma once
// A notification target that records every posted message and lets a test wait for them.

#include "linkwell/NotifyTarget.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace testutil {

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingTarget : public CNotifyTarget {
public:
    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        {
            std::lock_guard lock(m_lock);
            m_messages.push_back({message, wParam, lParam});
        }
        m_posted.notify_all();
    }

    std::vector<PostedMessage> messages() const {
        std::lock_guard lock(m_lock);
        return m_messages;
    }

    size_t count(UINT message) const {
        std::lock_guard lock(m_lock);
        size_t n = 0;
        for (const auto& m : m_messages)
            n += m.message == message ? 1 : 0;
        return n;
    }

    // Waits until `n` messages of that number arrived; false after the deadline.
    bool waitFor(UINT message, size_t n,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        std::unique_lock lock(m_lock);
        return m_posted.wait_for(lock, deadline, [&] {
            size_t c = 0;
            for (const auto& m : m_messages)
                c += m.message == message ? 1 : 0;
            return c >= n;
        });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_posted;
    std::vector<PostedMessage> m_messages;
};

} // namespace testutil
