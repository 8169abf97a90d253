#pragma once
// TCP ports on 127.0.0.1 for the servers the tests start (the module simulator's bridge,
// ser2net, the broker). A server that binds port 0 itself needs none of this; one that must
// be told its port gets one from PickTcpPort, and the test checks with IsListeningOn that the
// server it started, not some other process, took it, and starts it again on another port
// when not. A port the test wants refused is held by ClosedTcpPort.

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

namespace loopback_detail {

inline int BoundSocket(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline std::uint16_t PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// One socket of the kernel's TCP tables: local port, state (hex, "0A" listening) and inode.
struct Socket {
    std::uint16_t port;
    std::string state;
    unsigned long inode;
};

inline std::vector<Socket> TcpSockets() {
    std::vector<Socket> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            const auto colon = local.rfind(':');
            if (colon == std::string::npos)
                continue;
            sockets.push_back(
                {static_cast<std::uint16_t>(std::strtoul(local.c_str() + colon + 1, nullptr, 16)),
                 state, inode});
        }
    }
    return sockets;
}

inline std::set<unsigned long> SocketInodesOf(pid_t pid) {
    std::set<unsigned long> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    if (!fds)
        return inodes;
    while (const dirent* entry = ::readdir(fds)) {
        char target[64] = {};
        const std::string path = folder + "/" + entry->d_name;
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind("socket:[", 0) == 0)
            inodes.insert(std::strtoul(target + 8, nullptr, 10));
    }
    ::closedir(fds);
    return inodes;
}

// True when process `pid` is gone or has ended without being waited for yet.
inline bool HasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

} // namespace loopback_detail

// A port for a server that must be told its number: one nobody has bound a moment ago,
// below the kernel's range of ephemeral ports (those of bind to port 0 and of outgoing
// connections), so that neither a client's connection nor another test's port-0 server can
// be given it while the server is down, and a client trying it can never connect to itself.
// Another process may still bind it before the server does: check with IsListeningOn. 0 when
// no port was found.
inline std::uint16_t PickTcpPort() {
    unsigned low = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
    std::random_device seed;
    std::mt19937 random(seed());
    if (low > 10000) {
        std::uniform_int_distribution<unsigned> ports(low - 8000, low - 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto port = static_cast<std::uint16_t>(ports(random));
            const int fd = loopback_detail::BoundSocket(port);
            if (fd >= 0) {
                ::close(fd);
                return port;
            }
        }
    }
    // An unusual range: any free port.
    const int fd = loopback_detail::BoundSocket(0);
    const std::uint16_t port = fd >= 0 ? loopback_detail::PortOf(fd) : 0;
    if (fd >= 0)
        ::close(fd);
    return port;
}

// The TCP ports process `pid` listens on (through sockets it holds itself).
inline std::set<std::uint16_t> ListeningPortsOf(pid_t pid) {
    const std::set<unsigned long> inodes = loopback_detail::SocketInodesOf(pid);
    std::set<std::uint16_t> ports;
    for (const loopback_detail::Socket& socket : loopback_detail::TcpSockets())
        if (socket.state == "0A" && inodes.count(socket.inode) != 0)
            ports.insert(socket.port);
    return ports;
}

// True once process `pid` itself listens on `port`; false when it does not within
// `timeout` (it failed to bind, or another process has the port).
inline bool IsListeningOn(pid_t pid, std::uint16_t port,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (ListeningPortsOf(pid).count(port) == 0) {
        if (std::chrono::steady_clock::now() > end || loopback_detail::HasEnded(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True while a connection to the server on `port` is still open or closing on the server's
// side (established, closing or waiting for the last acknowledgement).
inline bool HasServerConnection(std::uint16_t port) {
    for (const loopback_detail::Socket& socket : loopback_detail::TcpSockets())
        if (socket.port == port && socket.state != "0A" && socket.state != "06" &&
            socket.state != "07")
            return true;
    return false;
}

// A port on which connections are refused while the object lives: it is bound but never
// listens, and nobody else can bind it meanwhile.
class ClosedTcpPort {
public:
    ClosedTcpPort() : m_fd(loopback_detail::BoundSocket(0)) {}
    ClosedTcpPort(const ClosedTcpPort&) = delete;
    ClosedTcpPort& operator=(const ClosedTcpPort&) = delete;
    ~ClosedTcpPort() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // 0 when no port could be bound.
    std::uint16_t Port() const { return m_fd >= 0 ? loopback_detail::PortOf(m_fd) : 0; }

private:
    int m_fd;
};

} // namespace testutil
