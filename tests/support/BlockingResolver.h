#pragma once
// A name server that answers only when the test lets it: lookups block until Release, then
// give the address (or the failure) the test set. So that a caller that waits for the name
// server (the fault the tests look for) fails a test instead of hanging it, a lookup gives
// up waiting after `patience` and answers anyway (GaveUp tells).

#include "site/broker/HostResolver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace site {

class BlockingResolver : public site::IHostResolver {
public:
    explicit BlockingResolver(std::optional<std::string> answer,
                              std::chrono::seconds patience = std::chrono::seconds(20))
        : m_answer(std::move(answer)), m_patience(patience) {}

    std::optional<std::string> Resolve(const std::string& host, std::string* error) override {
        std::unique_lock<std::mutex> lock(m_lock);
        m_asked.push_back(host);
        ++m_waiting;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, m_patience, [this] { return m_released; }))
            m_gaveUp = true;
        --m_waiting;
        ++m_answered;
        m_changed.notify_all();
        if (!m_answer)
            *error = "Name or service not known";
        return m_answer;
    }

    // Lets every lookup, now and later, answer.
    void Release() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    // Waits until `count` lookups are blocked in the resolver; false on timeout.
    bool WaitUntilBlocked(int count = 1, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_waiting >= count; });
    }
    // Waits until `count` lookups answered; false on timeout.
    bool WaitUntilAnswered(int count = 1, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_answered >= count; });
    }
    bool GaveUp() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_gaveUp;
    }
    int Blocked() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting;
    }
    std::vector<std::string> Asked() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_asked;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<std::string> m_answer;
    std::chrono::seconds m_patience;
    bool m_released = false;
    bool m_gaveUp = false;
    int m_waiting = 0;
    int m_answered = 0;
    std::vector<std::string> m_asked;
};

} // namespace site
