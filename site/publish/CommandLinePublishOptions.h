#pragma once
// The publishing part of a command line turned into the publisher's settings: the site
// address taken apart, the certificate authority file checked, the user name and password
// read from their file or the environment (the same look-up as the "Site publishing"
// dialog's). Every refusal names the option and says what is wrong without showing a
// password.

#include "site/broker/SitePublisher.h"

#include <cstddef>
#include <optional>
#include <string>

namespace site {

// The publishing options as typed on a command line.
struct SPublishCommandLine {
    std::string url;                     // --mqtt mqtt[s]://host[:port]/site
    std::string caFile;                  // --mqtt-cafile; mqtts:// only
    std::optional<std::string> receiver; // --mqtt-receiver; else the host name
    std::optional<std::size_t> queue;    // --mqtt-queue; else the publisher's bound
    std::string credentials;             // --mqtt-credentials; else the environment
};

// Stateless.
class CCommandLinePublishOptions {
public:
    // The publisher's settings for `line` (whose url is not empty), or nothing with the
    // reason in *error. Credentials: the file of --mqtt-credentials, else the file named by
    // CORVANE_MQTT_CREDENTIALS, else CORVANE_MQTT_USERNAME and CORVANE_MQTT_PASSWORD, else
    // none (an anonymous broker).
    static std::optional<site::PublisherOptions> Resolve(const SPublishCommandLine& line,
                                                         std::string* error);
};

} // namespace site
