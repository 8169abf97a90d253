#pragma once

#include <string>

// A network port name: "<scheme>://<host>:<port>", the host a name, an IPv4 address or an
// IPv6 address in brackets ("tcp://[::1]:3333"), the port 1 to 65535.
struct NetPortName {
    std::string scheme; // lower case, without "://"
    std::string host;   // without brackets
    std::string port;   // decimal digits
};

// The scheme of `name` in lower case when it starts with "<letters>://", else empty.
std::string PortNameScheme(const std::string& name);
// Splits `name`; false when it is not a well-formed network port name, with what is wrong
// with it in `problem` (when given), for example "no port number (tcp://HOST:PORT)".
bool ParseNetPortName(const std::string& name, NetPortName& out, std::string* problem = nullptr);
