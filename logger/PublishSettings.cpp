/*
 * Checks the publishing options in a fixed order (address, certificate authority file, receiver
 * name, queue limit, credentials) and stops at the first refusal, with its reason in *error, so
 * `error` must point to a string; options that were not given keep the defaults of
 * PublisherOptions.
 */
#include "logger/PublishSettings.h"

#include "site/payload/SiteTopic.h"

#include <filesystem>
#include <fstream>

namespace logger {

std::optional<site::PublisherOptions> CPublishSettings::Resolve(const SLoggerOptions& o,
                                                                std::string* error) {
    site::PublisherOptions result;
    std::string reason;
    // The address is not repeated in the message: a mistyped one may hold a password.
    const std::optional<site::BrokerAddress> address =
        site::CBrokerAddress::Parse(o.mqttUrl, &reason);
    if (!address) {
        *error = "--mqtt: " + reason;
        return std::nullopt;
    }
    result.connection.address = *address;
    if (!o.mqttCaFile.empty()) {
        if (!address->tls) {
            *error = "--mqtt-cafile is for a TLS site address (mqtts://)";
            return std::nullopt;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.mqttCaFile, ec) ||
            !std::ifstream(o.mqttCaFile).is_open()) {
            *error = "--mqtt-cafile: the certificate authority file '" + o.mqttCaFile +
                     "' cannot be read";
            return std::nullopt;
        }
        result.connection.caFile = o.mqttCaFile;
    }
    if (o.mqttReceiver) {
        if (!site::CSiteTopic::IsValidLevel(*o.mqttReceiver)) {
            *error = "--mqtt-receiver: the receiver name \"" + *o.mqttReceiver +
                     "\" is empty or holds '/', '+' or '#'";
            return std::nullopt;
        }
        result.receiver = *o.mqttReceiver;
    }
    if (o.mqttQueue)
        result.queueLimit = *o.mqttQueue;

    // Credentials are resolved last, straight into the connection settings, with *error handed on
    // for their own refusal.
    if (!site::CMqttCredentials::Resolve(o.mqttCredentials, &result.connection.credentials, error))
        return std::nullopt;
    return result;
}

} // namespace logger
