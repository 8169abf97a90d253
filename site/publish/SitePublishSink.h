#pragma once
// Publishes what the monitor receives to the site named in the program's settings: the
// monitor engine's publish sink, made of a site publisher (the broker connection) and a
// site value decoder (values of taught-in senders from the profile file).
//
// Begin reads the setting anew, so a change in the "Site publishing" dialog takes effect at
// the next connect. End hands the publisher to a thread of its own that publishes "offline",
// lets the broker take what is queued (a short grace) and disconnects, so neither
// disconnecting nor closing the program waits for an absent broker on the user-interface
// thread; the next Begin and the destructor wait for that thread.
//
// The logger makes its sink from the publisher options of its command line instead: Begin
// then refuses with the publisher's own reason, and the log lines come without the prefix
// (the logger names their source itself).
//
// Threads: Begin, Publish, End and the destructor on the thread that drives the monitor
// engine (the user-interface thread, the logger's main loop). The log function is called on
// that thread, on the broker client's network thread and on the stopping thread: it must be
// thread-safe (the program posts the line to its window, the logger queues it).

#include "monitor/SettingsStore.h"
#include "monitor/TelegramPublishSink.h"

#include "profiles/SiteValueDecoder.h"

#include "site/broker/SitePublisher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace site {

// The values of one telegram with their units, for a sender whose profile is known; empty
// when nothing is known. Called on the thread of Publish.
using ValueDecoder =
    std::function<std::vector<site::DecodedValue>(const TelegramStructure::BasicTelegram&)>;

class CSitePublishSink : public monitor::ITelegramPublishSink {
public:
    using LogFunction = std::function<void(const std::string& line)>;

    // `settings` must outlive the sink. `profileFile` is read at the first Begin that
    // publishes; when it cannot be read telegrams go out without values (and the log says
    // so once).
    CSitePublishSink(const CSettingsStore& settings, std::string profileFile, LogFunction log);
    // Always publishes, with `options`; no profile file is read (see SetValueDecoder).
    CSitePublishSink(site::PublisherOptions options, LogFunction log);
    CSitePublishSink(const CSitePublishSink&) = delete;
    CSitePublishSink& operator=(const CSitePublishSink&) = delete;
    ~CSitePublishSink() override;

    bool Begin(std::string* error) override;
    void Publish(const TelegramStructure::BasicTelegram& telegram) override;
    void End() override;

    // Another profile file, read at the next Begin that publishes (the senders learnt from
    // the old one are forgotten then).
    void SetProfileFile(std::string path);
    // Where the values come from instead of the profile file; an empty decoder publishes
    // without values. Before Begin.
    void SetValueDecoder(ValueDecoder decoder);

    bool IsPublishing() const { return m_publisher != nullptr; }
    // The counters of the publisher in use; nothing while not publishing.
    std::optional<site::PublisherCounters> Counters() const;
    // The counters of the publisher in use, else those the last one had when its stop was
    // over (all zero before that).
    site::PublisherCounters LatestCounters() const;
    // The receiver name of the publisher in use; empty while not publishing.
    std::string Receiver() const;
    // Waits until a stop that End began is over.
    void WaitStopped();

    // How long End lets the broker take what is queued before disconnecting.
    static constexpr std::chrono::milliseconds STOP_GRACE{2000};

private:
    void Log(const std::string& line) const;

    const CSettingsStore* m_settings = nullptr;
    std::optional<site::PublisherOptions> m_options; // fixed ones, instead of the settings
    std::string m_profileFile;
    LogFunction m_log;
    std::string m_prefix;
    CSiteValueDecoder m_decoder;
    ValueDecoder m_valueDecoder;
    bool m_profileRead = false;
    mutable std::mutex m_lastLock; // guards m_last, which the stopping thread writes
    site::PublisherCounters m_last;
    std::unique_ptr<site::CSitePublisher> m_publisher;
    std::thread m_stopping;
};

} // namespace site
