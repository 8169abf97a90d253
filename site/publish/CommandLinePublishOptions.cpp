/*
 * Checks the command-line publishing options in a fixed order and builds the publisher's options,
 * stopping at the first problem. The order is address, CA file, receiver name, queue bound, then
 * credentials. Each message but the credentials' names its option.
 */
#include "site/publish/CommandLinePublishOptions.h"

#include "site/broker/BrokerAddress.h"
#include "site/broker/MqttCredentials.h"
#include "site/payload/SiteTopic.h"

#include <filesystem>
#include <fstream>

namespace site {

std::optional<site::PublisherOptions>
CCommandLinePublishOptions::Resolve(const SPublishCommandLine& o, std::string* error) {
    site::PublisherOptions result;
    std::string reason;
    // The address is not repeated in the message: a mistyped one may hold a password.
    const std::optional<site::BrokerAddress> address = site::CBrokerAddress::Parse(o.url, &reason);
    if (!address) {
        *error = "--mqtt: " + reason;
        return std::nullopt;
    }
    result.connection.address = *address;
    if (!o.caFile.empty()) {
        if (!address->tls) {
            *error = "--mqtt-cafile is for a TLS site address (mqtts://)";
            return std::nullopt;
        }
        std::error_code ec;
        // The error_code overload does not throw. The file must also open for reading, so a
        // directory or an unreadable file is refused.
        if (!std::filesystem::is_regular_file(o.caFile, ec) || !std::ifstream(o.caFile).is_open()) {
            *error =
                "--mqtt-cafile: the certificate authority file '" + o.caFile + "' cannot be read";
            return std::nullopt;
        }
        result.connection.caFile = o.caFile;
    }
    if (o.receiver) {
        if (!site::CSiteTopic::IsValidLevel(*o.receiver)) {
            *error = "--mqtt-receiver: the receiver name \"" + *o.receiver +
                     "\" is empty or holds '/', '+' or '#'";
            return std::nullopt;
        }
        result.receiver = *o.receiver;
    }
    if (o.queue)
        result.queueLimit = *o.queue;

    // The credentials look-up writes its own reason into *error, without an option name.
    if (!site::CMqttCredentials::Resolve(o.credentials, &result.connection.credentials, error))
        return std::nullopt;
    return result;
}

} // namespace site
