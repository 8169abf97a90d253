#include "NetPortName.h"

#include <cctype>

std::string PortNameScheme(const std::string& name) {
    const std::string::size_type end = name.find("://");
    if (end == std::string::npos || end == 0)
        return {};
    std::string scheme;
    for (std::string::size_type i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

bool ParseNetPortName(const std::string& name, NetPortName& out) {
    const std::string scheme = PortNameScheme(name);
    if (scheme.empty())
        return false;
    const std::string rest = name.substr(scheme.size() + 3);
    std::string host;
    std::string::size_type colon = 0;
    if (!rest.empty() && rest.front() == '[') {
        const std::string::size_type close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return false;
        host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string::npos)
            return false;
        host = rest.substr(0, colon);
        if (host.find(':') != std::string::npos)
            return false; // an IPv6 address needs its brackets
    }
    const std::string port = rest.substr(colon + 1);
    if (host.empty() || port.empty() || port.size() > 5)
        return false;
    for (const char c : host) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']')
            return false;
    }
    unsigned long value = 0;
    for (const char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    out.scheme = scheme;
    out.host = host;
    out.port = port;
    return true;
}
