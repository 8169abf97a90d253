#pragma once
// The publishing part of the logger's command line turned into the publisher's settings:
// the site address taken apart, the certificate authority file checked, the user name and
// password read from their file or the environment. Every refusal says what is wrong
// without showing a password.

#include "logger/LoggerOptions.h"

#include "site/broker/SitePublisher.h"

#include <optional>
#include <string>

namespace logger {

// Stateless.
class CPublishSettings {
public:
    // The publisher's settings for `options` (whose mqttUrl is not empty), or nothing with
    // the reason in *error. Credentials: the file of --mqtt-credentials, else the file named
    // by CORVANE_MQTT_CREDENTIALS, else CORVANE_MQTT_USERNAME and CORVANE_MQTT_PASSWORD,
    // else none (an anonymous broker).
    static std::optional<site::PublisherOptions> Resolve(const SLoggerOptions& options,
                                                         std::string* error);
};

} // namespace logger
