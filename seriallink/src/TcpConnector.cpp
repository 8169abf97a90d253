/*
 * Opens a non-blocking TCP connection to a host and port within one overall deadline. Resolve
 * first tries a numeric lookup inline. Otherwise it runs the name lookup on a detached thread, so
 * the caller can give up at the deadline while the lookup keeps running. ConnectTcp then tries
 * each returned address in order with ConnectOne. ConnectOne polls the pending connect, reads
 * SO_ERROR, and sets no-delay and keepalive on the socket it returns. The result holds a socket,
 * an errno value, or a resolver failure with its text.
 */
#include "TcpConnector.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Lets AddrList free the getaddrinfo list on every return path.
struct AddrInfoFree {
    void operator()(addrinfo* list) const {
        if (list != nullptr)
            freeaddrinfo(list);
    }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

// Shared between the caller and the helper thread; whoever leaves last frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    // The destructor frees a list the caller never took, so a lookup that finishes after the
    // caller timed out does not leak; the shared_ptr keeps Lookup alive for whichever side ends
    // last.
    addrinfo* list = nullptr;
    ~Lookup() {
        if (list != nullptr)
            freeaddrinfo(list);
    }
};

int Resolve(const std::string& host, const std::string& port, Clock::time_point deadline,
            AddrList& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST makes this call fail at once for a name, without asking the resolver.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) == 0) {
        out.reset(list);
        return 0;
    }
    auto lookup = std::make_shared<Lookup>();
    try {
        // The thread holds copies of host and port and its own share of Lookup, so it stays valid
        // after Resolve has returned.
        std::thread([lookup, host, port] {
            addrinfo named{};
            named.ai_family = AF_UNSPEC;
            named.ai_socktype = SOCK_STREAM;
            named.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
            addrinfo* found = nullptr;
            const int status = getaddrinfo(host.c_str(), port.c_str(), &named, &found);
            std::lock_guard lock(lookup->mutex);
            lookup->status = status;
            lookup->list = found;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // A failed thread start reports EAI_SYSTEM; ConnectTcp then uses errno, or EIO when errno
        // is 0.
        return EAI_SYSTEM;
    }
    std::unique_lock lock(lookup->mutex);
    // A timeout reports EAI_AGAIN, which ConnectTcp turns into host-not-found with the resolver's
    // text.
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; }))
        return EAI_AGAIN;
    if (lookup->status != 0)
        return lookup->status;
    out.reset(lookup->list);
    lookup->list = nullptr;
    return 0;
}

int PollTimeout(Clock::time_point deadline) {
    // Rounding up keeps 0.4 ms left from becoming a 0 ms poll; a passed deadline clamps to 0, so
    // poll returns at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

void SetOption(int fd, int level, int name, int value) {
    // A failed setsockopt is ignored; the connection is used without that option.
    setsockopt(fd, level, name, &value, sizeof value);
}

// Connects to one address; returns the socket or -1 with the errno in `error`.
int ConnectOne(const addrinfo& address, Clock::time_point deadline, int& error) {
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    int result = connect(fd, address.ai_addr, address.ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
        for (;;) {
            pollfd wait{fd, POLLOUT, 0};
            const int ready = poll(&wait, 1, PollTimeout(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            // A poll that returns 0 means the deadline passed, reported as ETIMEDOUT.
            if (ready <= 0) {
                error = ready == 0 ? ETIMEDOUT : errno;
                close(fd);
                return -1;
            }
            break;
        }
        int soError = 0;
        socklen_t size = sizeof soError;
        // Once the socket is writable, SO_ERROR holds the outcome of the pending connect.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0)
            soError = errno;
        if (soError != 0) {
            // The error goes into errno so the shared failure branch below reports it and closes
            // the socket.
            errno = soError;
        } else {
            result = 0;
        }
    }
    if (result != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    // A peer that has gone quiet is probed after 4 s idle, then every 2 s, and dropped after 3
    // unanswered probes, about 10 s in all.
    SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, 4);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 2);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3);
    return fd;
}

} // namespace

TcpConnectResult ConnectTcp(const std::string& host, const std::string& port,
                            std::chrono::milliseconds timeout) {
    TcpConnectResult result;
    const Clock::time_point deadline = Clock::now() + timeout;
    AddrList addresses;
    const int status = Resolve(host, port, deadline, addresses);
    if (status != 0) {
        if (status == EAI_SYSTEM) {
            result.error = errno != 0 ? errno : EIO;
        } else {
            result.hostNotFound = true;
            result.resolverText = gai_strerror(status);
        }
        return result;
    }
    // EHOSTUNREACH remains only for an empty address list; otherwise the last address's error is
    // returned.
    result.error = EHOSTUNREACH;
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        // The deadline is checked before each address, so a late address is not tried.
        if (Clock::now() >= deadline) {
            result.error = ETIMEDOUT;
            break;
        }
        int error = 0;
        const int fd = ConnectOne(*a, deadline, error);
        if (fd >= 0) {
            result.socket = fd;
            result.error = 0;
            return result;
        }
        result.error = error;
    }
    return result;
}
