#pragma once
// A name server that answers only when the test lets it: lookups block until Release, then
// give the address (or the failure) the test set.

#include "HostResolver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sitetest {

class BlockingResolver : public mqttsite::IHostResolver {
public:
    explicit BlockingResolver(std::optional<std::string> answer) : m_answer(std::move(answer)) {}

    std::optional<std::string> Resolve(const std::string& host, std::string* error) override {
        std::unique_lock<std::mutex> lock(m_lock);
        m_asked.push_back(host);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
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
    bool m_released = false;
    int m_waiting = 0;
    int m_answered = 0;
    std::vector<std::string> m_asked;
};

} // namespace sitetest
