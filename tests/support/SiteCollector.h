/*
 * Collects each telegram, status, statistics record and log line that a site subscriber delivers
 * through the handlers built here, appending them under one mutex and waking waiters through one
 * condition variable. Tests block in WaitUntil with a predicate over the lists, which runs with
 * the lock held, or take locked copies with TelegramsOf and Log. LogLines is a smaller
 * lock-guarded list for a log sink, Connection points a client at the local test broker, and
 * Eventually polls any condition without notifications.
 */
#pragma once
// Collects what a site subscriber hands on, for the tests to wait for and inspect.

#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace site {

class SiteCollector {
public:
    // Each handler captures this, so the collector must outlive any subscriber holding them; all
    // four go through Add, so every kind of item wakes every waiter.
    site::SubscriberHandlers Handlers() {
        site::SubscriberHandlers handlers;
        handlers.telegram = [this](const site::SiteTelegram& m) { Add(&m_telegrams, m); };
        handlers.status = [this](const site::SiteStatus& m) { Add(&m_statuses, m); };
        handlers.statistics = [this](const site::SiteStatistics& m) { Add(&m_statistics, m); };
        handlers.log = [this](const std::string& line) { Add(&m_log, line); };
        return handlers;
    }

    // Waits until `done` holds over the collected data; false after `timeout`.
    bool WaitUntil(const std::function<bool(const SiteCollector&)>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        // Because the predicate is checked before waiting, a condition already met returns true at
        // once; otherwise it is re-checked after each notify and its last value is returned at
        // timeout.
        std::unique_lock<std::mutex> lock(m_lock);
        // done runs with m_lock held, so it may read the plain accessors but must not call
        // TelegramsOf or Log, which take the same non-recursive mutex.
        return m_changed.wait_for(lock, timeout, [&] { return done(*this); });
    }

    // Under WaitUntil's predicate or after the subscriber stopped.
    const std::vector<site::SiteTelegram>& Telegrams() const { return m_telegrams; }
    const std::vector<site::SiteStatus>& Statuses() const { return m_statuses; }
    const std::vector<site::SiteStatistics>& Statistics() const { return m_statistics; }
    const std::vector<std::string>& LogLines() const { return m_log; }

    // Copies the telegrams with a matching receiver under the lock, so it can run while handlers
    // still add, but only outside WaitUntil's predicate.
    std::vector<site::SiteTelegram> TelegramsOf(const std::string& receiver) const {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<site::SiteTelegram> result;
        for (const auto& m : m_telegrams)
            if (m.receiver == receiver)
                result.push_back(m);
        return result;
    }
    std::vector<std::string> Log() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_log;
    }

private:
    // The push is under the lock and notify_all comes after it is released, so woken waiters can
    // take the mutex and re-check their predicates.
    template <typename T> void Add(std::vector<T>* list, const T& item) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            list->push_back(item);
        }
        m_changed.notify_all();
    }

    // Mutable so that the const readers TelegramsOf and Log can lock it.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<site::SiteTelegram> m_telegrams;
    std::vector<site::SiteStatus> m_statuses;
    std::vector<site::SiteStatistics> m_statistics;
    std::vector<std::string> m_log;
};

// A thread-safe list of log lines.
class LogLines {
public:
    std::function<void(const std::string&)> Sink() {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.push_back(line);
        };
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    // Searches a copy from Lines(), so the lock is not held during the search; a line counts once
    // however often text occurs in it.
    size_t CountContaining(const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Connection settings for a test client of `broker`: quick reconnection.
inline site::ConnectionOptions Connection(const TestBroker& broker, const std::string& site,
                                          const std::string& clientId = {}) {
    site::ConnectionOptions options;
    options.address.host = "127.0.0.1";
    options.address.port = broker.Port();
    options.address.site = site;
    options.clientId = clientId;
    // Equal minimum and maximum give a fixed one-second retry after a dropped connection.
    options.reconnectMinSeconds = 1;
    options.reconnectMaxSeconds = 1;
    options.keepAliveSeconds = 5;
    return options;
}

// Checks done first and the deadline only after a failed check, sleeping 10 ms between tries, so
// it returns false only once a check has failed past the deadline.
template <typename Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace site
