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
// Threads: Begin, Publish, End and the destructor on the user-interface thread. The log
// function is called on that thread, on the broker client's network thread and on the
// stopping thread: it must be thread-safe (the program posts the line to its window).

#include "monitor/SettingsStore.h"
#include "monitor/TelegramPublishSink.h"

#include "profiles/SiteValueDecoder.h"

#include "site/broker/SitePublisher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace site {

class CSitePublishSink : public monitor::ITelegramPublishSink {
public:
    using LogFunction = std::function<void(const std::string& line)>;

    // `settings` must outlive the sink. `profileFile` is read at the first Begin that
    // publishes; when it cannot be read telegrams go out without values (and the log says
    // so once).
    CSitePublishSink(const CSettingsStore& settings, std::string profileFile, LogFunction log);
    CSitePublishSink(const CSitePublishSink&) = delete;
    CSitePublishSink& operator=(const CSitePublishSink&) = delete;
    ~CSitePublishSink() override;

    bool Begin(std::string* error) override;
    void Publish(const TelegramStructure::BasicTelegram& telegram) override;
    void End() override;

    // Another profile file, read at the next Begin that publishes (the senders learnt from
    // the old one are forgotten then).
    void SetProfileFile(std::string path);

    bool IsPublishing() const { return m_publisher != nullptr; }
    // The counters of the publisher in use; nothing while not publishing.
    std::optional<site::PublisherCounters> Counters() const;
    // Waits until a stop that End began is over.
    void WaitStopped();

    // How long End lets the broker take what is queued before disconnecting.
    static constexpr std::chrono::milliseconds STOP_GRACE{2000};

private:
    void Log(const std::string& line) const;

    const CSettingsStore& m_settings;
    std::string m_profileFile;
    LogFunction m_log;
    CSiteValueDecoder m_decoder;
    bool m_profileRead = false;
    std::unique_ptr<site::CSitePublisher> m_publisher;
    std::thread m_stopping;
};

} // namespace site
