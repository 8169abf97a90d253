#pragma once
// Where a site lives: "mqtt://host[:port]/site-name" (plain, port 1883 by default) or
// "mqtts://host[:port]/site-name" (TLS, port 8883). A numeric IPv6 host is written in
// brackets ("mqtt://[::1]:1883/site"). User names and passwords never belong in it: they
// come from a credentials file or the environment (see MqttCredentials.h).

#include <optional>
#include <string>
#include <string_view>

namespace site {

struct BrokerAddress {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string site;
};

class CBrokerAddress {
public:
    // The parts of `url`, or nothing with the reason in *error.
    static std::optional<BrokerAddress> Parse(std::string_view url, std::string* error);
    // The url again, for messages (holds no secret).
    static std::string Format(const BrokerAddress& address);
};

} // namespace site
