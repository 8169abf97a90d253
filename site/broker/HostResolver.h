#pragma once
// Looks up the broker's host name for a broker connection. A name server may take long to
// answer (or never), so the connection asks for it on a helper thread and never on the
// thread that starts or stops it (a window's thread, see CMosquittoClient::Start).
//
// The system's resolver is the default; a program or test may put another one in its place
// (SetDefaultHostResolver) or give one to a single connection (ConnectionOptions::resolver).

#include <memory>
#include <optional>
#include <string>

namespace site {

class IHostResolver {
public:
    virtual ~IHostResolver() = default;
    // The first address of `host` as numeric text ("192.0.2.7", "2001:db8::1"); nothing,
    // with the reason in *error, when the name is not found. May block as long as the name
    // server takes; called on a helper thread, one call per lookup, from several
    // connections at once.
    virtual std::optional<std::string> Resolve(const std::string& host, std::string* error) = 0;
};

// The system's resolver (getaddrinfo).
class CSystemHostResolver : public IHostResolver {
public:
    std::optional<std::string> Resolve(const std::string& host, std::string* error) override;
};

// The resolver of connections that name none: the system's unless replaced. Any thread.
std::shared_ptr<IHostResolver> DefaultHostResolver();
// Replaces it for the connections started from now on; null puts the system's back.
void SetDefaultHostResolver(std::shared_ptr<IHostResolver> resolver);

// TRUE for an IPv4 or IPv6 address in numeric form, which needs no lookup.
bool IsNumericHost(const std::string& host);

} // namespace site
