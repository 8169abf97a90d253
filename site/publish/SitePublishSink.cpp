/*
 * Feeds processed telegrams to a site publisher. It holds either fixed options or reads stored
 * settings at each Begin. It loads the profile decoder once, and Publish converts and forwards
 * each telegram. End hands the publisher to a background thread that stops it and keeps its final
 * counters. WaitStopped joins that thread.
 */
#include "site/publish/SitePublishSink.h"

#include "site/publish/ReceivedTelegram.h"
#include "site/publish/SitePublishOptions.h"

#include "site/publish/SitePublishSettings.h"

namespace site {

namespace {

constexpr const char* LOG_PREFIX = "Site publishing: ";

} // namespace

CSitePublishSink::CSitePublishSink(const CSettingsStore& settings, std::string profileFile,
                                   LogFunction log)
    : m_settings(&settings), m_profileFile(std::move(profileFile)), m_log(std::move(log)),
      m_prefix(LOG_PREFIX) {}

CSitePublishSink::CSitePublishSink(site::PublisherOptions options, LogFunction log)
    : m_options(std::move(options)), m_log(std::move(log)) {}

// The stopping thread captures this, so it is joined before the members are destroyed.
CSitePublishSink::~CSitePublishSink() {
    End();
    WaitStopped();
}

// The file is loaded at the next Begin. A value decoder set earlier still wins in Publish.
void CSitePublishSink::SetProfileFile(std::string path) {
    m_profileFile = std::move(path);
    m_profileRead = false;
}

void CSitePublishSink::SetValueDecoder(ValueDecoder decoder) {
    // Without a decoder no values at all, rather than the profile file's.
    m_valueDecoder = decoder ? std::move(decoder) : [](const TelegramStructure::BasicTelegram&) {
        return std::vector<site::DecodedValue>{};
    };
    m_profileRead = true; // the decoder stands in for the file
}

void CSitePublishSink::Log(const std::string& line) const {
    if (m_log)
        m_log(m_prefix + line);
}

bool CSitePublishSink::Begin(std::string* error) {
    // Any running publisher is stopped and joined before new options are read.
    End();
    WaitStopped();
    std::string reason;
    std::optional<site::PublisherOptions> options = m_options;
    if (!options) {
        const auto settings = site::SSitePublishSettings::FromStore(*m_settings);
        // Publishing switched off gives true with no publisher, and Publish then does nothing.
        if (!settings.enabled)
            return true;
        options = CSitePublishOptions::PublisherOptionsOf(settings, &reason);
        if (!options) {
            *error = "Site publishing stays off: " + reason + ".";
            return false;
        }
    }
    // A load failure is only logged; publishing goes on without decoded values.
    if (!m_profileRead) {
        m_profileRead = true;
        if (!m_decoder.Load(m_profileFile, &reason))
            Log(reason + "; telegrams are published without decoded values");
    }
    // The publisher's lines come from the client library's thread too; the sink's log
    // function is thread-safe and outlives every publisher (the destructor waits).
    auto publisher = std::make_unique<site::CSitePublisher>(
        std::move(*options), [log = m_log, prefix = m_prefix](const std::string& line) {
            if (log)
                log(prefix + line);
        });
    if (!publisher->Start(&reason)) {
        *error = m_options ? reason : "Site publishing stays off: " + reason + ".";
        return false;
    }
    // Set only after Start succeeds, so a failed Begin leaves no publisher.
    m_publisher = std::move(publisher);
    return true;
}

void CSitePublishSink::Publish(const TelegramStructure::BasicTelegram& telegram) {
    if (!m_publisher)
        return;
    const auto received = ReceivedTelegram(telegram);
    if (!received) {
        // Passed whole so that the publisher counts it as refused.
        m_publisher->Publish(telegram); // counted and logged as refused
        return;
    }
    m_publisher->Publish(received->telegram,
                         m_valueDecoder ? m_valueDecoder(received->telegram)
                                        : m_decoder.Decode(received->telegram),
                         received->choice);
}

void CSitePublishSink::End() {
    if (!m_publisher)
        return;
    // Assigning to a joinable std::thread terminates the program, so an earlier stop is joined
    // first.
    WaitStopped();
    m_stopping = std::thread([this, publisher = std::move(m_publisher)]() mutable {
        publisher->Stop(STOP_GRACE);
        const std::lock_guard<std::mutex> guard(m_lastLock);
        // Written under m_lastLock because LatestCounters may read m_last from another thread.
        m_last = publisher->Counters();
    });
}

void CSitePublishSink::WaitStopped() {
    if (m_stopping.joinable())
        m_stopping.join();
}

site::PublisherCounters CSitePublishSink::LatestCounters() const {
    // Gives live counters while publishing. Otherwise it gives the final counters of the last
    // stopped publisher, default ones before any stop.
    if (m_publisher)
        return m_publisher->Counters();
    const std::lock_guard<std::mutex> guard(m_lastLock);
    return m_last;
}

std::string CSitePublishSink::Receiver() const {
    return m_publisher ? m_publisher->Receiver() : std::string();
}

// Unlike LatestCounters, gives nothing once End has run.
std::optional<site::PublisherCounters> CSitePublishSink::Counters() const {
    if (!m_publisher)
        return std::nullopt;
    return m_publisher->Counters();
}

} // namespace site
