#pragma once
// What the "Site publishing" dialog shows and decides: the fields as typed, which of them
// take input, whether the values are usable, and storing them. The same check turns the
// stored setting into the publisher's options when receiving starts, so the dialog refuses
// exactly what connecting would refuse.

#include "monitor/SettingsStore.h"
#include "site/publish/SitePublishSettings.h"

#include "site/broker/SitePublisher.h"

#include <optional>
#include <string>
#include <string_view>

namespace site {

// Which fields of the dialog accept input.
struct SitePublishEnables {
    bool fields = false; // address, receiver, queue bound, credentials file
    bool caFile = false; // only for a TLS address

    bool operator==(const SitePublishEnables&) const = default;
};

// User-interface thread only. Keeps a reference to the settings store, which must outlive it.
// The fields start as stored; Accept stores them (in the store's document, written with the
// other settings at the end of the program).
class CSitePublishOptions {
public:
    static constexpr const char* CAPTION = "Site publishing";

    explicit CSitePublishOptions(CSettingsStore& settings);

    bool enabled = false;
    std::string address;
    std::string receiver; // empty: the host name (DefaultReceiver)
    std::string caFile;
    std::string queueLimitText;
    std::string credentialsFile;

    // With publishing off nothing but the switch takes input; the CA file only for an
    // address that starts with "mqtts://".
    SitePublishEnables Enables() const;

    // The message that refuses the fields, or nothing. With publishing off only the switch
    // counts: the other fields are kept as typed, so switching off never fails.
    std::optional<std::string> Problem() const;
    // OK: stores the fields and returns nothing, or returns the message that refuses them
    // and stores nothing. With publishing off, a queue bound that is no number keeps the
    // stored one.
    std::optional<std::string> Accept();

    // The receiver name used when none is typed: this machine's host name.
    static std::string DefaultReceiver();
    // A queue bound from its text: a whole number from 1 to site::kMaxQueueLimit, blanks
    // around it allowed.
    static std::optional<int> ParseQueueLimit(std::string_view text);
    // The publisher's options for a stored setting, or nothing with the reason in *error:
    // an address that is no site address, a receiver name that cannot be a topic level, a
    // queue bound out of range, a CA file that cannot be read, a credentials file that
    // cannot be read or that others may read. Credentials come from the file when one is
    // named, else from the environment (when set there).
    static std::optional<site::PublisherOptions>
    PublisherOptionsOf(const site::SSitePublishSettings& settings, std::string* error);

private:
    site::SSitePublishSettings Typed(int queueLimit) const;

    CSettingsStore& m_settings;
};

} // namespace site
