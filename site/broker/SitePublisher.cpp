/*
 * Publishes one receiver's telegrams, status and statistics through one CMosquittoClient, with the
 * publisher itself as the event handler. Start checks the names, builds the three topics, resets
 * the shared state, starts the client with an offline status as last will and then starts the
 * statistics thread. Publish numbers each whole-frame telegram, applies the queue limit and
 * records the message id of each telegram handed over; OnPublished removes acknowledged ids and
 * wakes waiters once none remain. The state behind m_lock is shared by the caller, the statistics
 * thread and the client's network thread.
 */
#include "site/broker/SitePublisher.h"

#include "linkwell/LocalTime.h"
#include "site/payload/SitePayloadCodec.h"
#include "site/payload/SiteTopic.h"

#include <unistd.h>

namespace site {

using site::CSitePayloadCodec;
using site::CSiteTopic;
using site::TopicKind;

CSitePublisher::CSitePublisher(PublisherOptions options, LogFunction log)
    : m_options(std::move(options)), m_log(std::move(log)), m_client(this) {}

// Zero grace: destruction never waits for acknowledgements, and Stop does nothing unless Start
// succeeded.
CSitePublisher::~CSitePublisher() {
    Stop(std::chrono::milliseconds(0));
}

// Passing one byte less than the buffer keeps its last byte zero, so a truncated name still ends;
// a failure or an empty name gives the fixed fallback.
std::string CSitePublisher::HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "receiver";
    return name;
}

void CSitePublisher::Log(const std::string& line) const {
    if (m_log)
        m_log(line);
}

// Built fresh with the current local time for each use: offline for the last will at Start, online
// on each connection, offline again in Stop.
std::string CSitePublisher::StatusPayload(bool online) const {
    site::SiteStatus status;
    status.receiver = m_receiver;
    status.online = online;
    status.time = linkwell::LocalTimeNow();
    return CSitePayloadCodec::EncodeStatus(status);
}

bool CSitePublisher::Start(std::string* error) {
    // Ends any previous run first, so the reset below never overlaps a running statistics thread.
    Stop(std::chrono::milliseconds(0));
    m_receiver = m_options.receiver.empty() ? HostName() : m_options.receiver;
    const std::string& siteName = m_options.connection.address.site;
    // Site and receiver each become one topic level, so separators and wildcards are refused
    // before any topic is built.
    if (!CSiteTopic::IsValidLevel(m_receiver)) {
        *error = "the receiver name \"" + m_receiver + "\" is empty or holds '/', '+' or '#'";
        return false;
    }
    if (!CSiteTopic::IsValidLevel(siteName)) {
        *error = "the site name \"" + siteName + "\" is empty or holds '/', '+' or '#'";
        return false;
    }
    // Bounded by kMaxQueueLimit because waiting telegrams are tracked by the library's 16-bit
    // message ids.
    if (m_options.queueLimit < 1 || m_options.queueLimit > kMaxQueueLimit) {
        *error = "the outbound queue limit must be from 1 to " + std::to_string(kMaxQueueLimit);
        return false;
    }
    m_telegramTopic = CSiteTopic::Build(siteName, m_receiver, TopicKind::Telegram);
    m_statusTopic = CSiteTopic::Build(siteName, m_receiver, TopicKind::Status);
    m_statisticsTopic = CSiteTopic::Build(siteName, m_receiver, TopicKind::Statistics);

    // A copy, so the stored options keep an empty id; an empty id is built from site and receiver
    // and is the same on every run with the same names.
    ConnectionOptions connection = m_options.connection;
    if (connection.clientId.empty())
        connection.clientId = "corvane-" + siteName + "-" + m_receiver;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_waitingTelegrams.clear();
        m_senders.clear();
        m_sequence = 0;
        m_counters = PublisherCounters();
        m_droppedInEpisode = 0;
        m_stopping = false;
        m_refusalLogged = false;
    }
    // On failure m_started stays false: no statistics thread runs and Stop returns at once.
    if (!m_client.Start(connection, LastWill{m_statusTopic, StatusPayload(false)}, error))
        return false;
    m_started = true;
    m_statisticsThread = std::thread([this] { StatisticsLoop(); });
    return true;
}

void CSitePublisher::Stop(std::chrono::milliseconds grace) {
    if (!m_started)
        return;
    {
        // Set under the lock so StatisticsLoop's predicate sees it; the notify then wakes that
        // loop at once instead of after the interval.
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    // Joined before the offline status goes out, so no statistics follow it.
    if (m_statisticsThread.joinable())
        m_statisticsThread.join();

    int statusId = 0;
    std::string error;
    // Read once: when not connected, neither the offline status nor the grace wait happens, so
    // Stop does not wait for a broker that is away.
    const bool connected = Counters().connected;
    if (connected)
        m_client.Publish(m_statusTopic, StatusPayload(false), true, &statusId, &error);
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (connected)
            m_changed.wait_for(lock, grace, [this] { return m_waitingTelegrams.empty(); });
        if (m_droppedInEpisode > 0)
            Log(std::to_string(m_droppedInEpisode) +
                " telegrams dropped while the outbound queue was full");
        m_droppedInEpisode = 0;
        if (!m_waitingTelegrams.empty())
            Log(std::to_string(m_waitingTelegrams.size()) +
                " telegrams not acknowledged by the broker when publishing stopped");
    }
    // Outside the lock: the client's callbacks run on its network thread and take m_lock
    // themselves.
    m_client.Stop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_counters.connected = false;
    m_started = false;
}

CSitePublisher::Outcome CSitePublisher::Publish(const TelegramStructure::BasicTelegram& telegram,
                                                const std::vector<site::DecodedValue>& values,
                                                const std::optional<site::SwitchChoice>& choice) {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_counters.offered;
    // An incomplete frame is refused before it gets a sequence number or a sender count.
    if (!CSitePayloadCodec::IsWholeFrame(telegram)) {
        ++m_counters.refused;
        Log("a telegram without a complete frame (result " + std::to_string(telegram.m_errorCode) +
            ") is not published");
        return Outcome::Refused;
    }
    // Dropped telegrams take their number too: readers see the gap.
    ++m_sequence;
    // Sender counts include telegrams dropped below; operator[] creates the entry on a sender's
    // first telegram.
    site::SenderCount& sender = m_senders[telegram.m_id];
    sender.id = telegram.m_id;
    ++sender.telegrams;
    sender.last = telegram.m_time;

    // Example: with queueLimit 10000 and 10000 ids waiting, this telegram is dropped; only the
    // first drop of an episode writes the starting line.
    if (m_waitingTelegrams.size() >= m_options.queueLimit) {
        if (m_droppedInEpisode == 0)
            Log("the outbound queue is full (" + std::to_string(m_options.queueLimit) +
                " telegrams wait for the broker): telegrams are dropped until it takes them");
        ++m_droppedInEpisode;
        ++m_counters.dropped;
        return Outcome::Dropped;
    }
    // The first telegram taken after dropping ends the episode and logs how many were dropped.
    if (m_droppedInEpisode > 0) {
        Log(std::to_string(m_droppedInEpisode) +
            " telegrams dropped while the outbound queue was full");
        m_droppedInEpisode = 0;
    }
    site::SiteTelegram message{m_receiver, m_sequence, telegram, values, choice};
    int messageId = 0;
    std::string error;
    // Under the lock: the acknowledgement (on the network thread) waits until the id is
    // recorded.
    const auto result = m_client.Publish(
        m_telegramTopic, CSitePayloadCodec::EncodeTelegram(message), false, &messageId, &error);
    // Sent and Queued both count as published and wait for acknowledgement; a refused telegram
    // keeps its sequence number, so readers see a gap.
    if (result == CMosquittoClient::PublishResult::Refused) {
        ++m_counters.refused;
        Log("a telegram could not be published: " + error);
        return Outcome::Refused;
    }
    m_waitingTelegrams.insert(messageId);
    ++m_counters.published;
    return Outcome::Published;
}

PublisherCounters CSitePublisher::Counters() const {
    std::lock_guard<std::mutex> guard(m_lock);
    PublisherCounters counters = m_counters;
    counters.queued = m_waitingTelegrams.size();
    return counters;
}

// m_changed is signalled only when the set empties or on stopping; on a stop wake-up with
// telegrams still waiting, the predicate sends the wait back until the timeout.
bool CSitePublisher::WaitUntilDelivered(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [this] { return m_waitingTelegrams.empty(); });
}

// m_refusalLogged is shared with refused connections: of a run of failed attempts only the first
// is logged, until a connection is accepted.
void CSitePublisher::OnHostNotFound(const std::string& reason) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_refusalLogged)
        Log(reason);
    m_refusalLogged = true;
}

void CSitePublisher::OnConnect(bool accepted, const std::string& reason) {
    if (!accepted) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_refusalLogged)
            Log("the broker refused the connection: " + reason);
        m_refusalLogged = true;
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_counters.connected = true;
        m_refusalLogged = false;
    }
    Log("connected to " + CBrokerAddress::Format(m_options.connection.address) + " as " +
        m_receiver);
    // Each accepted connection publishes a retained online status, which replaces the retained
    // offline status left by Stop or by the last will.
    int messageId = 0;
    std::string error;
    if (m_client.Publish(m_statusTopic, StatusPayload(true), true, &messageId, &error) ==
        CMosquittoClient::PublishResult::Refused)
        Log("the status could not be published: " + error);
}

void CSitePublisher::OnDisconnect(bool expected) {
    bool wasConnected = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only the first disconnection after a connection is logged; failed reconnection attempts
        // find connected already false.
        wasConnected = m_counters.connected;
        m_counters.connected = false;
    }
    if (wasConnected && !expected)
        Log("lost the connection to the broker; telegrams are kept until it is back");
}

void CSitePublisher::OnPublished(int messageId) {
    bool allDelivered = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Status and statistics messages are acknowledged too, but their ids were never recorded,
        // so erase finds nothing and no one is woken.
        allDelivered = m_waitingTelegrams.erase(messageId) > 0 && m_waitingTelegrams.empty();
    }
    if (allDelivered)
        m_changed.notify_all();
}

void CSitePublisher::OnMessage(std::string_view, std::string_view) {}

// Takes the snapshot under the lock, then encodes and publishes outside it; statistics are not
// retained.
void CSitePublisher::PublishStatistics() {
    site::SiteStatistics statistics;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        statistics.receiver = m_receiver;
        statistics.published = m_counters.published;
        statistics.dropped = m_counters.dropped;
        statistics.queued = m_waitingTelegrams.size();
        statistics.senders.reserve(m_senders.size());
        for (const auto& entry : m_senders)
            statistics.senders.push_back(entry.second);
    }
    statistics.time = linkwell::LocalTimeNow();
    int messageId = 0;
    std::string error;
    if (m_client.Publish(m_statisticsTopic, CSitePayloadCodec::EncodeStatistics(statistics), false,
                         &messageId, &error) == CMosquittoClient::PublishResult::Refused)
        Log("the statistics could not be published: " + error);
}

void CSitePublisher::StatisticsLoop() {
    std::unique_lock<std::mutex> lock(m_lock);
    // wait_for returns true only once m_stopping is set, ending the loop; a timeout returns false
    // and leads to one publication.
    while (!m_changed.wait_for(lock, m_options.statisticsInterval, [this] { return m_stopping; })) {
        // Statistics are a snapshot: while the broker is away they are not piled up.
        if (!m_counters.connected)
            continue;
        // Released because PublishStatistics takes m_lock itself and std::mutex is not recursive.
        lock.unlock();
        PublishStatistics();
        lock.lock();
    }
}

} // namespace site
