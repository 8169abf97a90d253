// Receive and Send of CTcpDevice. Both wait with poll() on the socket and on their own
// wake-up descriptor, never in a blocking system call, so a purge or Close ends them and a
// connection the server dropped ends them at once.
#include "linkwell/TcpDevice.h"

#include "IoDeadline.h"
#include "SerialEvents.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = linkwell::IoClock;
using linkwell::IoDeadline;
using linkwell::PollTimeoutUntil;
using std::chrono::milliseconds;

// Most bytes one read takes from the socket: a whole burst of frames at once, so that the
// frame reader's small requests are served from memory.
constexpr size_t kReadChunk = 16384;

} // namespace

bool CTcpDevice::IsConnectionLost(int err) {
    return err == ECONNRESET || err == EPIPE || err == ETIMEDOUT || err == EHOSTUNREACH ||
           err == ENETUNREACH || err == ENOTCONN || err == ECONNABORTED || err == EIO;
}

int CTcpDevice::ReadSocket() {
    BYTE chunk[kReadChunk];
    ssize_t n = 0;
    do {
        n = recv(m_socket.load(), chunk, sizeof chunk, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return ECONNRESET; // the server closed the connection
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : errno;
    if (m_inputStart == m_input.size()) {
        m_input.clear();
        m_inputStart = 0;
    } else if (m_inputStart > kReadChunk) {
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(m_inputStart));
        m_inputStart = 0;
    }
    DecodeIncoming(chunk, static_cast<size_t>(n), m_input);
    std::vector<BYTE> replies;
    TakeReplies(replies);
    if (!replies.empty())
        QueueAndFlush(replies);
    return 0;
}

int CTcpDevice::FlushOutput() {
    const int fd = m_socket.load();
    while (m_outputStart < m_output.size()) {
        const ssize_t n = send(fd, m_output.data() + m_outputStart, m_output.size() - m_outputStart,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_outputStart += static_cast<size_t>(n);
            m_outputWritten += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        return n < 0 ? errno : EIO;
    }
    m_output.clear();
    m_outputStart = 0;
    return 0;
}

BOOL CTcpDevice::Receive(BYTE* data, DWORD count, DWORD* received) {
    if (received != nullptr)
        *received = 0;
    std::lock_guard readLock(m_readLock);
    const int fd = m_socket.load();
    if (fd < 0)
        return FailSystem(EBADF);
    if (count == 0)
        return TRUE;
    if (data == nullptr)
        return FailSystem(EINVAL);
    const Clock::time_point totalEnd =
        IoDeadline(Clock::now(), m_timeouts.readConstant, m_timeouts.readMultiplier, count);
    const milliseconds interval{m_timeouts.readInterval};
    {
        std::lock_guard state(m_stateLock);
        if (m_closing)
            return FailSystem(ECANCELED);
        ClearSerialEvent(m_readEvent);
    }

    DWORD got = 0;
    int err = 0;
    bool totalTimeout = false;
    Clock::time_point lastByte;
    for (;;) {
        {
            std::lock_guard state(m_stateLock);
            const DWORD before = got;
            const auto take = [&] {
                const size_t n = std::min<size_t>(InputAvailable(), count - got);
                std::copy_n(m_input.begin() + static_cast<std::ptrdiff_t>(m_inputStart), n,
                            data + got);
                m_inputStart += n;
                got += static_cast<DWORD>(n);
            };
            take();
            if (m_closing) {
                err = ECANCELED;
            } else if (got < count) {
                err = ReadSocket();
                take();
            }
            if (got != before)
                lastByte = Clock::now();
        }
        if (err != 0 || got == count)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= totalEnd) {
            totalTimeout = true;
            break;
        }
        Clock::time_point until = totalEnd;
        if (interval.count() != 0 && got > 0) {
            const Clock::time_point gapEnd = lastByte + interval;
            if (now >= gapEnd)
                break; // the line went quiet after some bytes
            until = std::min(until, gapEnd);
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_readEvent, POLLIN, 0}};
        if (poll(fds, 2, PollTimeoutUntil(until, now)) < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            err = ECANCELED; // purge or Close
            break;
        }
        if ((fds[0].revents & POLLNVAL) != 0) {
            err = EBADF;
            break;
        }
        // A hang-up or error on the socket is read as such by the next ReadSocket.
    }

    if (received != nullptr)
        *received = got;
    if (IsConnectionLost(err))
        m_portLost = true;
    if (err != 0)
        return FailSystem(err);
    if (got == count)
        return TRUE;
    return Fail(totalTimeout && m_useOverlapped ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
}

BOOL CTcpDevice::Send(const BYTE* data, DWORD count) {
    std::lock_guard writeLock(m_writeLock);
    const int fd = m_socket.load();
    if (fd < 0)
        return FailSystem(EBADF);
    if (count == 0)
        return TRUE;
    if (data == nullptr)
        return FailSystem(EINVAL);
    if (m_portLost)
        return FailSystem(ECONNRESET); // the server is gone; the system might still take bytes
    const Clock::time_point deadline =
        IoDeadline(Clock::now(), m_timeouts.writeConstant, m_timeouts.writeMultiplier, count);
    std::uint64_t end = 0;
    {
        std::lock_guard state(m_stateLock);
        if (m_closing)
            return FailSystem(ECANCELED);
        ClearSerialEvent(m_writeEvent);
        std::vector<BYTE> wire;
        EncodeOutgoing(data, count, wire);
        m_output.insert(m_output.end(), wire.begin(), wire.end());
        end = m_outputWritten + (m_output.size() - m_outputStart);
    }

    int err = 0;
    bool timedOut = false;
    for (;;) {
        bool done = false;
        {
            std::lock_guard state(m_stateLock);
            err = FlushOutput();
            done = m_outputWritten >= end;
        }
        if (err != 0 || done)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_writeEvent, POLLIN, 0}};
        if (poll(fds, 2, PollTimeoutUntil(deadline, now)) < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            err = ECANCELED;
            break;
        }
        if ((fds[0].revents & POLLNVAL) != 0) {
            err = EBADF;
            break;
        }
    }
    if (err != 0 || timedOut) {
        // What did not get out is dropped, as a serial write that ran out of time.
        std::lock_guard state(m_stateLock);
        m_output.clear();
        m_outputStart = 0;
    }
    if (IsConnectionLost(err))
        m_portLost = true;
    if (err != 0)
        return FailSystem(err);
    if (timedOut)
        return Fail(m_useOverlapped ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
    return TRUE;
}
