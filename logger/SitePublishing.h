#pragma once
// The logger's side of publishing to a site: hands every telegram the logger keeps (those
// that pass the filter) to the site publisher, with the values a decoder finds in it, and
// collects the publisher's lines (connection, dropped telegrams) for the logger's main
// loop, which alone writes to the console.
//
// Threads: everything on the logger's main loop, except that the publisher's lines are
// collected on whatever thread the publisher logs from (its network thread included);
// TakeLines hands them over under a lock. The receive path never waits for the broker:
// Offer only queues (see CSitePublisher::Publish).

#include "site/broker/SitePublisher.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace logger {

// The values of one telegram with their units, for a sender whose profile is known; empty
// when nothing is known. Called on the logger's main loop.
using ValueDecoder =
    std::function<std::vector<site::DecodedValue>(const TelegramStructure::BasicTelegram&)>;

class CSitePublishing {
public:
    // How long Stop gives the broker to take what is still queued.
    static constexpr std::chrono::milliseconds STOP_GRACE{2000};
    // Lines kept for the main loop at most; beyond, they are counted and told in one line.
    static constexpr std::size_t MAX_PENDING_LINES = 1000;

    explicit CSitePublishing(site::PublisherOptions options);
    CSitePublishing(const CSitePublishing&) = delete;
    CSitePublishing& operator=(const CSitePublishing&) = delete;

    // Without a decoder (the default) telegrams go out without values.
    void SetDecoder(ValueDecoder decoder) { m_decoder = std::move(decoder); }

    // Starts connecting in the background; false with the reason in *error.
    bool Start(std::string* error);
    // Publishes "offline", waits up to `grace` for the queue, disconnects. Idempotent.
    void Stop(std::chrono::milliseconds grace = STOP_GRACE);

    // One telegram the logger kept. Never blocks on the broker.
    void Offer(const TelegramStructure::BasicTelegram& telegram);

    // The publisher's lines since the last call, oldest first.
    std::vector<std::string> TakeLines();

    site::PublisherCounters Counters() const { return m_publisher.Counters(); }
    // The receiver name in use (after Start).
    const std::string& Receiver() const { return m_publisher.Receiver(); }
    // The site address, for messages (holds no secret).
    const std::string& Address() const { return m_address; }

private:
    void AddLine(const std::string& line);

    std::string m_address;
    ValueDecoder m_decoder;
    mutable std::mutex m_linesLock; // guards the two below
    std::deque<std::string> m_lines;
    std::uint64_t m_linesLost = 0;
    // Last: its threads log into the members above until it is stopped.
    site::CSitePublisher m_publisher;
};

} // namespace logger
