/*
 * Provides the system resolver built on getaddrinfo, a process-wide default resolver swapped under
 * a mutex, and a test for hosts already in numeric form. The default is created lazily by the
 * first DefaultHostResolver call, and created again after SetDefaultHostResolver(nullptr).
 */
#include "site/broker/HostResolver.h"

#include <mutex>

#include <netdb.h>
#include <sys/socket.h>

namespace site {
namespace {

std::mutex g_defaultLock;
std::shared_ptr<IHostResolver> g_default; // guarded by g_defaultLock; null: the system's

struct AddrInfoFree {
    // Deleter for the unique_ptr, so the list is freed on every return after a successful lookup.
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

} // namespace

std::optional<std::string> CSystemHostResolver::Resolve(const std::string& host,
                                                        std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_ADDRCONFIG returns only address families that are configured on this machine.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        *error = status != 0 ? gai_strerror(status) : "no address";
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, AddrInfoFree> list(found);
    char text[NI_MAXHOST];
    // Only the first entry is turned into numeric text; NI_NUMERICHOST prevents a reverse lookup.
    if (getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
        *error = "the address found cannot be written as a number";
        return std::nullopt;
    }
    return std::string(text);
}

std::shared_ptr<IHostResolver> DefaultHostResolver() {
    std::lock_guard<std::mutex> lock(g_defaultLock);
    if (!g_default)
        g_default = std::make_shared<CSystemHostResolver>();
    // Callers get their own shared reference, so a resolver still in use by a lookup thread stays
    // alive after it is replaced.
    return g_default;
}

void SetDefaultHostResolver(std::shared_ptr<IHostResolver> resolver) {
    std::lock_guard<std::mutex> lock(g_defaultLock);
    g_default = std::move(resolver);
}

bool IsNumericHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // AI_NUMERICHOST makes getaddrinfo fail for a name instead of asking a name server.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return false;
    freeaddrinfo(found);
    return true;
}

} // namespace site
