/*
 * Follows every receiver of one site through one CMosquittoClient, acting as its event handler,
 * and passes decoded messages to the caller's handlers. Start checks the site name, picks a client
 * id, resets counters and sequence numbers, and starts the client without a last will. Each
 * accepted connection subscribes to the site's telegram, status and statistics filters. Messages
 * arrive on the network thread and are checked against the site and the receiver named in the
 * topic before being decoded and handed on; telegrams also pass a per-receiver sequence check that
 * counts duplicates, gaps and restarts. Counters and sequences are guarded by m_lock, while
 * handlers and the log run outside it.
 */
#include "site/broker/SiteSubscriber.h"

#include "site/broker/SitePublisher.h"
#include "site/payload/SitePayloadCodec.h"
#include "site/payload/SiteTopic.h"

#include <cerrno> // program_invocation_short_name

#include <pwd.h>
#include <unistd.h>

namespace site {

using site::CSitePayloadCodec;
using site::CSiteTopic;
using site::TopicKind;

CSiteSubscriber::CSiteSubscriber(SubscriberHandlers handlers)
    : m_handlers(std::move(handlers)), m_client(this) {}

CSiteSubscriber::~CSiteSubscriber() {
    Stop();
}

void CSiteSubscriber::Log(const std::string& line) {
    if (m_handlers.log)
        m_handlers.log(line);
}

bool CSiteSubscriber::Start(ConnectionOptions connection, std::string* error) {
    // Stops first, so a second Start replaces the running connection.
    Stop();
    m_site = connection.address.site;
    if (!CSiteTopic::IsValidLevel(m_site)) {
        *error = "the site name \"" + m_site + "\" is empty or holds '/', '+' or '#'";
        return false;
    }
    if (connection.clientId.empty())
        connection.clientId = DefaultClientId(m_site);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_counters = SubscriberCounters();
        // Sequences start afresh, so each receiver's first telegram after Start is taken as it
        // comes.
        m_lastSequence.clear();
        m_refusalLogged = false;
    }
    return m_client.Start(connection, std::nullopt, error);
}

std::string CSiteSubscriber::DefaultClientId(const std::string& site) {
    // The broker keeps one session per id and ends the older connection when an id comes
    // twice, so two viewers sharing one would throw each other out for ever. The window and
    // the logger of one user on one machine differ by program; the id stays the same from
    // run to run, so that a viewer gets what the broker kept for it while it was away.
    std::string user = std::to_string(geteuid());
    // The user name comes from the password database, with the numeric user id as fallback;
    // program_invocation_short_name is the program's name without its directory.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        user = entry->pw_name;
    return "corvane-view-" + site + "-" + CSitePublisher::HostName() + "-" + user + "-" +
           program_invocation_short_name;
}

void CSiteSubscriber::Stop() {
    // Only the client stops; counters stay readable until the next Start.
    m_client.Stop();
}

SubscriberCounters CSiteSubscriber::Counters() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counters;
}

void CSiteSubscriber::OnHostNotFound(const std::string& reason) {
    bool first = false;
    {
        // Only the first of a run of failures is logged, and the log is written after the lock is
        // released.
        std::lock_guard<std::mutex> guard(m_lock);
        first = !m_refusalLogged;
        m_refusalLogged = true;
    }
    if (first)
        Log(reason);
}

void CSiteSubscriber::OnConnect(bool accepted, const std::string& reason) {
    if (!accepted) {
        bool first = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            first = !m_refusalLogged;
            m_refusalLogged = true;
        }
        if (first)
            Log("the broker refused the connection: " + reason);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_counters.connected = true;
        m_refusalLogged = false;
    }
    // Also on every reconnection: a broker without persistence forgets the subscriptions.
    for (const TopicKind kind : {TopicKind::Telegram, TopicKind::Status, TopicKind::Statistics}) {
        std::string error;
        // A refused subscription is logged, but the connection handler is still told of the
        // connection.
        if (!m_client.Subscribe(CSiteTopic::SiteFilter(m_site, kind), &error))
            Log("cannot subscribe to " + CSiteTopic::SiteFilter(m_site, kind) + ": " + error);
    }
    if (m_handlers.connection)
        m_handlers.connection(true);
}

void CSiteSubscriber::OnDisconnect(bool expected) {
    bool wasConnected = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        wasConnected = m_counters.connected;
        m_counters.connected = false;
    }
    if (wasConnected && !expected)
        Log("lost the connection to the broker; reconnecting");
    // connection(false) follows only a connection that was up, so failed reconnection attempts do
    // not repeat it.
    if (wasConnected && m_handlers.connection)
        m_handlers.connection(false);
}

// Nothing is published here, so acknowledgements need no handling.
void CSiteSubscriber::OnPublished(int) {}

void CSiteSubscriber::OnMessage(std::string_view topic, std::string_view payload) {
    HandleMessage(topic, payload);
}

void CSiteSubscriber::Reject(std::string_view topic, const std::string& reason) {
    {
        // Counted under the lock, logged outside it.
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_counters.rejected;
    }
    Log("skipped a message on " + std::string(topic) + ": " + reason);
}

void CSiteSubscriber::HandleMessage(std::string_view topic, std::string_view payload) {
    const std::optional<site::TopicName> name = CSiteTopic::Parse(topic);
    if (!name || name->site != m_site) {
        Reject(topic, "not a topic of site " + m_site);
        return;
    }
    std::string error;
    switch (name->kind) {
    case TopicKind::Telegram:
        HandleTelegram(topic, name->receiver, payload);
        return;
    case TopicKind::Status: {
        site::SiteStatus status;
        // Status and statistics must name the same receiver as the topic's receiver level, just as
        // telegrams must in HandleTelegram.
        if (!CSitePayloadCodec::DecodeStatus(payload, &status, &error))
            Reject(topic, error);
        else if (status.receiver != name->receiver)
            Reject(topic, "the payload names another receiver");
        else if (m_handlers.status)
            m_handlers.status(status);
        return;
    }
    case TopicKind::Statistics: {
        site::SiteStatistics statistics;
        if (!CSitePayloadCodec::DecodeStatistics(payload, &statistics, &error))
            Reject(topic, error);
        else if (statistics.receiver != name->receiver)
            Reject(topic, "the payload names another receiver");
        else if (m_handlers.statistics)
            m_handlers.statistics(statistics);
        return;
    }
    }
}

void CSiteSubscriber::HandleTelegram(std::string_view topic, const std::string& receiver,
                                     std::string_view payload) {
    site::SiteTelegram message;
    std::string error;
    if (!CSitePayloadCodec::DecodeTelegram(payload, &message, &error)) {
        Reject(topic, error);
        return;
    }
    if (message.receiver != receiver) {
        Reject(topic, "the payload names another receiver");
        return;
    }
    std::uint64_t missed = 0;
    bool restarted = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto known = m_lastSequence.find(receiver);
        // A receiver not yet in the map skips the checks below.
        if (known != m_lastSequence.end()) {
            const std::uint64_t last = known->second;
            // Example with last 5: sequence 8 counts 2 missed; 5 or 3 is a duplicate, dropped
            // without counting or calling the handler; 1 is a restart that resets the sequence.
            // After last 1, another 1 is a duplicate.
            if (message.sequence == 1 && last > 1) {
                restarted = true; // the receiver started publishing anew
            } else if (message.sequence <= last) {
                ++m_counters.duplicates;
                return;
            } else {
                missed = message.sequence - last - 1;
            }
        }
        // A receiver first heard of mid-run counts from where it is.
        m_lastSequence[receiver] = message.sequence;
        m_counters.missed += missed;
        ++m_counters.telegrams;
    }
    // Logs come after the lock is released; the telegram handler runs for restarts and gaps alike,
    // never for duplicates.
    if (restarted)
        Log("receiver " + receiver + " started publishing anew");
    if (missed > 0)
        Log(std::to_string(missed) + " telegrams of receiver " + receiver +
            " are missing (dropped by the receiver or lost)");
    if (m_handlers.telegram)
        m_handlers.telegram(message);
}

} // namespace site
