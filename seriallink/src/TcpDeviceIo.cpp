// Receive and Send of CTcpDevice. Both wait with poll() on the socket and on their own
// wake-up descriptor, never in a blocking system call, so a purge or Close ends them and a
// connection the server dropped ends them at once.
#include "TcpDevice.h"

#include "DescriptorIo.h"
#include "IoDeadline.h"
#include "SerialEvents.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = linkwell::IoClock;
using linkwell::IoDeadline;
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
    if (const int check = linkwell::CheckTransfer(fd, data, count); check != 0)
        return check == linkwell::NOTHING_TO_MOVE ? TRUE : FailSystem(check);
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
    // A hang-up or error on the socket is read as such by the next ReadSocket.
    const linkwell::SDescriptorWait wait{fd, POLLIN, m_readEvent, totalEnd, interval};
    const linkwell::SDescriptorIoEnd ended = linkwell::RunDescriptorIo(wait, [&](bool, bool& moved,
                                                                                 bool& done) {
        std::lock_guard state(m_stateLock);
        const DWORD before = got;
        const auto take = [&] {
            const size_t n = std::min<size_t>(InputAvailable(), count - got);
            std::copy_n(m_input.begin() + static_cast<std::ptrdiff_t>(m_inputStart), n, data + got);
            m_inputStart += n;
            got += static_cast<DWORD>(n);
        };
        take();
        int err = 0;
        if (m_closing) {
            err = ECANCELED;
        } else if (got < count) {
            err = ReadSocket();
            take();
        }
        moved = got != before;
        done = got == count;
        return err;
    });
    const int err = ended.error;

    if (received != nullptr)
        *received = got;
    if (IsConnectionLost(err))
        m_portLost = true;
    if (err != 0)
        return FailSystem(err);
    if (got == count)
        return TRUE;
    return Fail(ended.totalTimeout && m_useOverlapped ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
}

BOOL CTcpDevice::Send(const BYTE* data, DWORD count) {
    std::lock_guard writeLock(m_writeLock);
    const int fd = m_socket.load();
    if (const int check = linkwell::CheckTransfer(fd, data, count); check != 0)
        return check == linkwell::NOTHING_TO_MOVE ? TRUE : FailSystem(check);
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

    const linkwell::SDescriptorWait wait{fd, POLLOUT, m_writeEvent, deadline};
    const linkwell::SDescriptorIoEnd ended =
        linkwell::RunDescriptorIo(wait, [&](bool, bool&, bool& done) {
            std::lock_guard state(m_stateLock);
            const int err = FlushOutput();
            done = m_outputWritten >= end;
            return err;
        });
    const int err = ended.error;
    const bool timedOut = ended.totalTimeout;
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
