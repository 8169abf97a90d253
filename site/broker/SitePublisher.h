#pragma once
// Publishes what one receiver hears to its site on the broker: every telegram on
// corvane/<site>/<receiver>/telegram (QoS 1), a retained status ("online" on every
// connection, "offline" on a clean stop and, through the broker's last will, when the
// receiver vanishes) and its statistics every few seconds.
//
// While the broker is away the client library keeps the telegrams and sends them when it
// is back; at most `queueLimit` telegrams wait for the broker's acknowledgement. A telegram
// beyond that is dropped and counted: the count goes into the log (one line when dropping
// begins, one with the number when it ends) and into the published statistics.
//
// Threads: Publish from one thread at a time (the receive pipeline); Counters from any
// thread; Start and Stop from the controlling thread. The log function is called on the
// caller's thread and on the client library's network thread.

#include "site/broker/MosquittoClient.h"
#include "site/payload/SiteMessages.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace site {

using LogFunction = std::function<void(const std::string& line)>;

// Message ids of the client library are 16-bit; the queue stays well below.
inline constexpr size_t kMaxQueueLimit = 60000;

struct PublisherOptions {
    ConnectionOptions connection; // connection.address.site names the site
    std::string receiver;         // empty: this machine's host name
    size_t queueLimit = 10000;    // telegrams waiting for the broker, 1 to kMaxQueueLimit
    std::chrono::milliseconds statisticsInterval{5000};
};

struct PublisherCounters {
    std::uint64_t offered = 0;   // telegrams given to Publish
    std::uint64_t published = 0; // handed to the client library
    std::uint64_t dropped = 0;   // dropped because the queue was full
    std::uint64_t refused = 0;   // not publishable (incomplete frame, library refusal)
    std::uint64_t queued = 0;    // waiting for the broker's acknowledgement now
    bool connected = false;
};

class CSitePublisher : private IMosquittoEvents {
public:
    CSitePublisher(PublisherOptions options, LogFunction log);
    CSitePublisher(const CSitePublisher&) = delete;
    CSitePublisher& operator=(const CSitePublisher&) = delete;
    ~CSitePublisher() override;

    // Starts connecting (in the background) and the statistics timer; false with the reason
    // in *error for a bad receiver name or a refused setting.
    bool Start(std::string* error);
    // Publishes "offline", waits up to `grace` for the broker to take what is queued, then
    // disconnects. Idempotent.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    enum class Outcome { Published, Dropped, Refused };
    // Publishes one received telegram with the values decoded from it (may be empty) and,
    // for a switch telegram, its choice index. The payload describes the telegram as its
    // frame gives it (CSitePayloadCodec::FrameTelegram), whatever a monitor changed in it.
    Outcome Publish(const TelegramStructure::BasicTelegram& telegram,
                    const std::vector<site::DecodedValue>& values = {},
                    const std::optional<site::SwitchChoice>& choice = std::nullopt);

    PublisherCounters Counters() const;
    // Waits until no telegram waits for the broker; false on timeout.
    bool WaitUntilDelivered(std::chrono::milliseconds timeout) const;
    // The receiver name in use (after Start).
    const std::string& Receiver() const { return m_receiver; }

    // This machine's host name, the default receiver name.
    static std::string HostName();

private:
    void OnConnect(bool accepted, const std::string& reason) override;
    void OnHostNotFound(const std::string& reason) override;
    void OnDisconnect(bool expected) override;
    void OnPublished(int messageId) override;
    void OnMessage(std::string_view topic, std::string_view payload) override;

    std::string StatusPayload(bool online) const;
    void PublishStatistics();
    void StatisticsLoop();
    void Log(const std::string& line) const;

    PublisherOptions m_options;
    LogFunction m_log;
    std::string m_receiver;
    std::string m_telegramTopic;
    std::string m_statusTopic;
    std::string m_statisticsTopic;
    CMosquittoClient m_client;

    mutable std::mutex m_lock; // guards everything below
    // Signalled when the last waiting telegram was acknowledged, and on stopping: not per
    // acknowledgement, which would wake the waiters tens of thousands of times a second.
    mutable std::condition_variable m_changed;
    std::unordered_set<int> m_waitingTelegrams; // message ids not yet acknowledged
    std::map<DWORD, site::SenderCount> m_senders;
    std::uint64_t m_sequence = 0;
    PublisherCounters m_counters;
    std::uint64_t m_droppedInEpisode = 0;
    bool m_started = false;
    bool m_stopping = false;
    bool m_refusalLogged = false;
    std::thread m_statisticsThread;
};

} // namespace site
