#pragma once
// Follows every receiver of a site on the broker: decodes their telegrams, statuses and
// statistics and hands them on. Per receiver, telegrams come in the order it published
// them; a message the broker delivers twice (QoS 1 after a reconnection) is skipped by its
// sequence number, and a gap (telegrams the receiver dropped) is counted and logged.
// A payload that is not ours, is cut short or has another schema version is counted and
// skipped with one log line.
//
// Threads: the handlers and the log function run on the client library's network thread,
// one call at a time; they must not call Stop. Start, Stop and Counters from the
// controlling thread (Counters from any).

#include "site/broker/MosquittoClient.h"
#include "site/payload/SiteMessages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace site {

struct SubscriberHandlers {
    std::function<void(const site::SiteTelegram&)> telegram;
    std::function<void(const site::SiteStatus&)> status;
    std::function<void(const site::SiteStatistics&)> statistics;
    std::function<void(const std::string& line)> log;
    // Connected (true) or lost (false); optional.
    std::function<void(bool connected)> connection;
};

struct SubscriberCounters {
    std::uint64_t telegrams = 0;  // handed on
    std::uint64_t rejected = 0;   // payloads skipped as not ours or malformed
    std::uint64_t duplicates = 0; // redelivered telegrams skipped
    std::uint64_t missed = 0;     // telegrams missing in the receivers' sequences
    bool connected = false;
};

class CSiteSubscriber : private IMosquittoEvents {
public:
    explicit CSiteSubscriber(SubscriberHandlers handlers);
    CSiteSubscriber(const CSiteSubscriber&) = delete;
    CSiteSubscriber& operator=(const CSiteSubscriber&) = delete;
    ~CSiteSubscriber() override;

    // Starts following connection.address.site (connecting in the background); false with
    // the reason in *error. Without a client id DefaultClientId(site) is used.
    bool Start(ConnectionOptions connection, std::string* error);
    // The site, host, user and program name: one id per viewing program of a user and
    // machine, the same in every run.
    static std::string DefaultClientId(const std::string& site);
    void Stop();

    SubscriberCounters Counters() const;

    // The payload handling on its own (what arrives on `topic`), for tests and tools that
    // read recorded messages.
    void HandleMessage(std::string_view topic, std::string_view payload);

private:
    void OnConnect(bool accepted, const std::string& reason) override;
    void OnHostNotFound(const std::string& reason) override;
    void OnDisconnect(bool expected) override;
    void OnPublished(int messageId) override;
    void OnMessage(std::string_view topic, std::string_view payload) override;

    void Reject(std::string_view topic, const std::string& reason);
    void HandleTelegram(std::string_view topic, const std::string& receiver,
                        std::string_view payload);
    void Log(const std::string& line);

    SubscriberHandlers m_handlers;
    std::string m_site;
    CMosquittoClient m_client;

    mutable std::mutex m_lock; // guards the counters and the sequences
    SubscriberCounters m_counters;
    std::map<std::string, std::uint64_t> m_lastSequence; // per receiver
    bool m_refusalLogged = false;
};

} // namespace site
