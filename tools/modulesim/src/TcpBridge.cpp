#include "modulesim/TcpBridge.h"

#include "linkwell/TelnetCodec.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace modulesim {

namespace {

// Above this many bytes waiting for one side, the other side is not read until they drain.
constexpr size_t kBackLog = 65536;
constexpr size_t kChunk = 16384;

speed_t SpeedConstant(DWORD rate) {
    switch (rate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B0;
    }
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Writes what the descriptor takes of `pending` without waiting; false on a lasting error.
bool Drain(int fd, std::vector<BYTE>& pending, bool socket) {
    while (!pending.empty()) {
        const ssize_t n =
            socket ? ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                   : ::write(fd, pending.data(), pending.size());
        if (n > 0) {
            pending.erase(pending.begin(), pending.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace

struct TcpBridge::Impl {
    std::string portPath;
    Protocol protocol;
    std::uint16_t requestedPort;
    std::atomic<std::uint16_t> boundPort{0};
    std::atomic<bool> connected{false};
    std::atomic<DWORD> baudRate{0};
    mutable std::mutex logMutex;
    std::vector<std::vector<BYTE>> commandLog;
    int listener = -1;
    int wake = -1;
    std::thread thread;
    bool started = false;

    // Session state, used by the thread only.
    int client = -1;
    int line = -1;
    std::unique_ptr<CTelnetCodec> codec;
    std::vector<BYTE> toLine;
    std::vector<BYTE> toClient;

    void run();
    void accept();
    void endSession();
    bool fromClient();
    bool fromLine();
    void answerComPort();
    BYTE applyLine(BYTE command, const std::vector<BYTE>& value, std::vector<BYTE>& answer);
};

TcpBridge::TcpBridge(std::string portPath, Protocol protocol, std::uint16_t tcpPort)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->portPath = std::move(portPath);
    m_impl->protocol = protocol;
    m_impl->requestedPort = tcpPort;
}

TcpBridge::~TcpBridge() {
    stop();
}

bool TcpBridge::start(std::string* error) {
    Impl& d = *m_impl;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        CloseFd(d.listener);
        CloseFd(d.wake);
        return false;
    };
    if (d.started) {
        if (error)
            *error = "the TCP bridge runs already";
        return false;
    }
    d.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d.listener < 0)
        return fail("socket");
    const int one = 1;
    ::setsockopt(d.listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(d.requestedPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(d.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail("TCP port " + std::to_string(d.requestedPort));
    if (::listen(d.listener, 4) != 0)
        return fail("listen");
    socklen_t size = sizeof address;
    if (::getsockname(d.listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return fail("getsockname");
    d.boundPort = ntohs(address.sin_port);
    d.wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d.wake < 0)
        return fail("eventfd");
    d.started = true;
    d.thread = std::thread([&d] { d.run(); });
    return true;
}

void TcpBridge::stop() {
    Impl& d = *m_impl;
    if (!d.thread.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(d.wake, &one, sizeof one);
    d.thread.join();
    CloseFd(d.listener);
    CloseFd(d.wake);
}

std::uint16_t TcpBridge::port() const {
    return m_impl->boundPort;
}
bool TcpBridge::clientConnected() const {
    return m_impl->connected;
}
DWORD TcpBridge::lastBaudRate() const {
    return m_impl->baudRate;
}

std::vector<std::vector<BYTE>> TcpBridge::comPortCommands() const {
    std::lock_guard lock(m_impl->logMutex);
    return m_impl->commandLog;
}

void TcpBridge::Impl::run() {
    for (;;) {
        pollfd fds[4] = {{wake, POLLIN, 0}, {listener, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        if (client >= 0) {
            fds[2] = {client,
                      static_cast<short>((toLine.size() < kBackLog ? POLLIN : 0) |
                                         (toClient.empty() ? 0 : POLLOUT)),
                      0};
            fds[3] = {line,
                      static_cast<short>((toClient.size() < kBackLog ? POLLIN : 0) |
                                         (toLine.empty() ? 0 : POLLOUT)),
                      0};
        }
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            break;
        if ((fds[1].revents & POLLIN) != 0)
            accept();
        if (client < 0 || (fds[2].fd < 0))
            continue;
        bool ok = true;
        if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            ok = fromClient();
        if (ok && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            ok = fromLine();
        if (ok)
            ok = Drain(client, toClient, true) && Drain(line, toLine, false);
        if (!ok)
            endSession();
    }
    endSession();
}

void TcpBridge::Impl::accept() {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (client >= 0) {
        ::close(fd); // the port is taken, as a serial port is by its first program
        return;
    }
    line = ::open(portPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line < 0) {
        ::close(fd);
        return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    client = fd;
    toLine.clear();
    toClient.clear();
    if (protocol == Protocol::Rfc2217) {
        codec = std::make_unique<CTelnetCodec>(CTelnetCodec::Role::Server);
        codec->Start();
        codec->TakeOutput(toClient);
    }
    connected = true;
}

void TcpBridge::Impl::endSession() {
    CloseFd(client);
    CloseFd(line);
    codec.reset();
    toLine.clear();
    toClient.clear();
    connected = false;
}

bool TcpBridge::Impl::fromClient() {
    BYTE chunk[kChunk];
    const ssize_t n = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (!codec) {
        toLine.insert(toLine.end(), chunk, chunk + n);
        return true;
    }
    codec->Decode(chunk, static_cast<size_t>(n), toLine);
    answerComPort();
    codec->TakeOutput(toClient);
    return true;
}

bool TcpBridge::Impl::fromLine() {
    BYTE chunk[kChunk];
    const ssize_t n = ::read(line, chunk, sizeof chunk);
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    if (codec) {
        codec->Encode(chunk, static_cast<size_t>(n));
        codec->TakeOutput(toClient);
    } else {
        toClient.insert(toClient.end(), chunk, chunk + n);
    }
    return true;
}

void TcpBridge::Impl::answerComPort() {
    for (const CTelnetCodec::ComPortMessage& message : codec->TakeComPortMessages()) {
        {
            std::vector<BYTE> entry{message.command};
            entry.insert(entry.end(), message.value.begin(), message.value.end());
            std::lock_guard lock(logMutex);
            commandLog.push_back(std::move(entry));
        }
        std::vector<BYTE> answer = message.value;
        const BYTE command = applyLine(message.command, message.value, answer);
        if (command != 0)
            codec->SendComPort(static_cast<BYTE>(command + comport::kServerOffset), answer);
    }
}

// Applies one client command to the pseudo-terminal; returns the command to acknowledge
// (0: none) with the value to report in `answer`.
BYTE TcpBridge::Impl::applyLine(BYTE command, const std::vector<BYTE>& value,
                                std::vector<BYTE>& answer) {
    using namespace comport;
    if (command >= kServerOffset)
        return 0;
    termios tio{};
    const bool haveTerm = ::tcgetattr(line, &tio) == 0;
    const BYTE first = value.empty() ? 0 : value[0];
    switch (command) {
    case kSetBaudRate:
        if (value.size() == 4) {
            const DWORD rate = (DWORD{value[0]} << 24) | (DWORD{value[1]} << 16) |
                               (DWORD{value[2]} << 8) | DWORD{value[3]};
            const speed_t speed = SpeedConstant(rate);
            if (rate != 0 && haveTerm && speed != B0) {
                ::cfsetispeed(&tio, speed);
                ::cfsetospeed(&tio, speed);
                ::tcsetattr(line, TCSANOW, &tio);
            }
            if (rate != 0)
                baudRate = rate;
        }
        return command;
    case kSetDataSize:
        if (first >= 5 && first <= 8 && haveTerm) {
            static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
            tio.c_cflag = (tio.c_cflag & ~CSIZE) | sizes[first - 5];
            ::tcsetattr(line, TCSANOW, &tio);
        }
        return command;
    case kSetParity:
        if (first >= 1 && first <= 3 && haveTerm) {
            tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
            if (first == 2)
                tio.c_cflag |= PARENB | PARODD;
            else if (first == 3)
                tio.c_cflag |= PARENB;
            ::tcsetattr(line, TCSANOW, &tio);
        }
        return command;
    case kSetStopSize:
        if ((first == 1 || first == 2) && haveTerm) {
            if (first == 2)
                tio.c_cflag |= CSTOPB;
            else
                tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
            ::tcsetattr(line, TCSANOW, &tio);
        }
        return command;
    case kSetControl:
    case kPurgeData:
        // A pseudo-terminal has no modem lines and nothing buffered on the module's side.
        return command;
    default:
        answer = value;
        return command <= 12 ? command : 0;
    }
}

} // namespace modulesim
