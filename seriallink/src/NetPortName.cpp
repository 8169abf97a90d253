/*
 * Splits network port names into scheme, host and port and gives a readable reason when one is
 * malformed; PortNameScheme alone also tells a network name from a device path.
 */
#include "NetPortName.h"

#include <cctype>
#include <utility>

std::string PortNameScheme(const std::string& name) {
    const std::string::size_type end = name.find("://");
    // "://" at position 0 means there are no scheme letters at all.
    if (end == std::string::npos || end == 0)
        return {};
    std::string scheme;
    for (std::string::size_type i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Only letters, digits, '+', '-' and '.' may form a scheme; each is kept one for one in
        // lower case.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

bool ParseNetPortName(const std::string& name, NetPortName& out, std::string* problem) {
    const auto fail = [problem](std::string what) {
        if (problem)
            *problem = std::move(what);
        return false;
    };
    const std::string scheme = PortNameScheme(name);
    if (scheme.empty())
        return fail("no scheme (SCHEME://HOST:PORT)");
    const std::string form = " (" + scheme + "://HOST:PORT)";
    // The scheme has as many characters as its prefix, so this skips exactly "<scheme>://".
    const std::string rest = name.substr(scheme.size() + 3);
    std::string host;
    std::string::size_type colon = 0;
    // A bracketed host: "[::1]:3333" gives host "::1" and the colon at index 5.
    if (!rest.empty() && rest.front() == '[') {
        const std::string::size_type close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return fail("']' and ':PORT' must follow the IPv6 address (" + scheme +
                        "://[ADDRESS]:PORT)");
        host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        // The last colon ends the host; any colon left in the host means an IPv6 address without
        // brackets, so "::1:80" is refused.
        colon = rest.rfind(':');
        if (colon == std::string::npos)
            return fail("no port number" + form);
        host = rest.substr(0, colon);
        if (host.find(':') != std::string::npos)
            return fail("an IPv6 address needs brackets (" + scheme + "://[ADDRESS]:PORT)");
    }
    const std::string port = rest.substr(colon + 1);
    if (host.empty())
        return fail("no host" + form);
    if (port.empty())
        return fail("no port number" + form);
    for (const char c : host) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']')
            return fail("the host '" + host + "' holds a blank, '/', '[' or ']'");
    }
    unsigned long value = 0;
    for (const char c : port) {
        // With at most five digits the value cannot overflow; leading zeros pass, and "080" is
        // accepted as 80 while `port` keeps "080".
        if (!std::isdigit(static_cast<unsigned char>(c)) || port.size() > 5)
            return fail("the port number must be 1 to 65535");
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535)
        return fail("the port number must be 1 to 65535");
    // `out` is written only when every check has passed.
    out.scheme = scheme;
    out.host = host;
    out.port = port;
    return true;
}
