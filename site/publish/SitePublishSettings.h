#pragma once

#include "monitor/SettingsStore.h"

#include <string>

namespace site {

// Publishing the received telegrams to a site on a message broker, as stored in the
// program's settings (section "SitePublishing"). Plain values; whether they are usable is
// decided where the broker connection is made. Nothing here is secret: the user name and
// password stay in the credentials file (or the environment), never in the settings.
struct SSitePublishSettings {
    static constexpr const char* SECTION = "SitePublishing";
    static constexpr int DEFAULT_QUEUE_LIMIT = 10000;

    bool enabled = false;
    std::string address;                  // "mqtt://host[:port]/site" or "mqtts://..."
    std::string receiver;                 // empty: the host name
    std::string caFile;                   // TLS certificate authority; empty: the system's store
    int queueLimit = DEFAULT_QUEUE_LIMIT; // telegrams kept while the broker is away
    std::string credentialsFile;          // empty: the environment, or none

    // The values in the store's loaded document; missing keys give the defaults.
    static SSitePublishSettings FromStore(const CSettingsStore& store);
    // Writes every value into the store's document (saved with the other settings); false
    // when the store refused one.
    bool ToStore(CSettingsStore& store) const;

    bool operator==(const SSitePublishSettings&) const = default;
};

} // namespace site
