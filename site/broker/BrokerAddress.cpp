/*
 * Splits a site address into a TLS flag, host, port and site name, and writes such parts back as
 * an address. Parse checks the scheme, the slash before the site, the absence of credentials, the
 * host, the port and the site name in that order. It stops at the first failure with the reason in
 * *error, which must not be null. Format brackets any host that holds a colon.
 */
#include "site/broker/BrokerAddress.h"

#include "site/payload/SiteTopic.h"

#include <charconv>

namespace site {

std::optional<BrokerAddress> CBrokerAddress::Parse(std::string_view url, std::string* error) {
    BrokerAddress address;
    std::string_view rest;
    if (url.starts_with("mqtt://")) {
        rest = url.substr(7);
    } else if (url.starts_with("mqtts://")) {
        address.tls = true;
        rest = url.substr(8);
    } else {
        *error = "a site address starts with mqtt:// or mqtts://";
        return std::nullopt;
    }
    const size_t slash = rest.find('/');
    if (slash == rest.npos) {
        *error = "the site address names no site (mqtt://host:port/site-name)";
        return std::nullopt;
    }
    std::string_view authority = rest.substr(0, slash);
    const std::string_view site = rest.substr(slash + 1);
    // Any '@' in the authority is rejected, whatever stands around it.
    if (authority.find('@') != authority.npos) {
        *error = "user names and passwords do not belong in the site address; use a "
                 "credentials file or the environment";
        return std::nullopt;
    }
    std::string_view portText;
    // Brackets keep the colons of an IPv6 host apart from the port. Example: "[::1]:1884" gives
    // the host "::1" and the port text "1884".
    if (authority.starts_with("[")) {
        const size_t close = authority.find(']');
        if (close == authority.npos) {
            *error = "the host's closing bracket is missing";
            return std::nullopt;
        }
        address.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(":")) {
                *error = "unexpected text after the host";
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        // Without brackets the first colon splits host from port; with no colon, substr(0, npos)
        // takes the whole authority as the host.
        const size_t colon = authority.find(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != authority.npos)
            portText = authority.substr(colon + 1);
    }
    if (address.host.empty()) {
        *error = "the site address names no host";
        return std::nullopt;
    }
    address.port = address.tls ? 8883 : 1883;
    // "host:" has an empty port text, but it is still parsed so that from_chars fails and an error
    // is reported instead of the default port being used.
    if (!portText.empty() || authority.ends_with(":")) {
        int port = 0;
        const auto [end, code] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The number must fill the whole text and lie in range. Example: "18x3" stops early, while
        // "0" and "70000" are out of range.
        if (code != std::errc() || end != portText.data() + portText.size() || port < 1 ||
            port > 65535) {
            *error = "the port is not a number from 1 to 65535";
            return std::nullopt;
        }
        address.port = port;
    }
    if (!site::CSiteTopic::IsValidLevel(site)) {
        *error = "the site name is empty or holds '/', '+' or '#'";
        return std::nullopt;
    }
    address.site = std::string(site);
    return address;
}

std::string CBrokerAddress::Format(const BrokerAddress& address) {
    const bool bracket = address.host.find(':') != std::string::npos;
    return std::string(address.tls ? "mqtts://" : "mqtt://") + (bracket ? "[" : "") + address.host +
           (bracket ? "]" : "") + ":" + std::to_string(address.port) + "/" + address.site;
}

} // namespace site
