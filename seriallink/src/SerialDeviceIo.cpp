// Receive, Send and the event-character wait of CSerialDevice. All three wait with poll()
// on the port and on their own wake-up descriptor, never in a blocking system call, so a
// purge or Close can end them and a vanished port ends them at once.
#include "SerialDevice.h"

#include "DescriptorIo.h"
#include "IoDeadline.h"
#include "SerialEvents.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = linkwell::IoClock;
using linkwell::IoDeadline;
using linkwell::PollTimeoutUntil;
using std::chrono::milliseconds;

constexpr short kHangUp = POLLHUP | POLLERR;

// Most bytes one read takes from the port.
constexpr size_t kReadChunk = 1024;

// How long a blocking-mode Send sleeps between looks at the driver's output queue.
constexpr milliseconds kDrainStep{2};

} // namespace

long CSerialDevice::ReadAvailable(BYTE* buffer, size_t size) {
    for (;;) {
        const ssize_t n = read(m_port.load(), buffer, size);
        if (n > 0) {
            return static_cast<long>(n);
        }
        if (n == 0) {
            return -EIO;
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -errno;
    }
}

void CSerialDevice::NoteReceived(const BYTE* bytes, size_t count) {
    if (m_waitArmed && !m_waitSeen && count > 0 && std::memchr(bytes, m_waitChar, count)) {
        m_waitSeen = true;
        SignalSerialEvent(m_waitEvent);
    }
}

BOOL CSerialDevice::Receive(BYTE* data, DWORD count, DWORD* received) {
    return ReceiveRange(data, count, count, received);
}

BOOL CSerialDevice::ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) {
    if (capacity < minimum) {
        if (received != nullptr) {
            *received = 0;
        }
        return FailSystem(EINVAL);
    }
    return ReceiveRange(data, minimum, capacity, received);
}

BOOL CSerialDevice::ReceiveRange(BYTE* data, DWORD count, DWORD capacity, DWORD* received) {
    if (received != nullptr) {
        *received = 0;
    }
    std::lock_guard readLock(m_readLock);
    const int fd = m_port.load();
    if (const int check = linkwell::CheckTransfer(fd, data, count); check != 0) {
        return check == linkwell::NOTHING_TO_MOVE ? TRUE : FailSystem(check);
    }
    const Clock::time_point totalEnd =
        IoDeadline(Clock::now(), m_timeouts.readConstant, m_timeouts.readMultiplier, count);
    const milliseconds interval{m_timeouts.readInterval};
    {
        std::lock_guard state(m_stateLock);
        if (m_closing) {
            return FailSystem(ECANCELED);
        }
        ClearSerialEvent(m_readEvent);
        m_receiveActive = true;
    }

    DWORD got = 0;
    const linkwell::SDescriptorWait wait{fd, POLLIN, m_readEvent, totalEnd, interval};
    const linkwell::SDescriptorIoEnd ended =
        linkwell::RunDescriptorIo(wait, [&](bool hangUp, bool& moved, bool& done) {
            std::lock_guard state(m_stateLock);
            const DWORD before = got;
            int err = 0;
            const size_t fromLookAhead = std::min<size_t>(m_lookAhead.size(), capacity - got);
            std::copy_n(m_lookAhead.begin(), fromLookAhead, data + got);
            m_lookAhead.erase(m_lookAhead.begin(),
                              m_lookAhead.begin() + static_cast<std::ptrdiff_t>(fromLookAhead));
            got += static_cast<DWORD>(fromLookAhead);
            if (m_closing) {
                err = ECANCELED;
            } else if (got < count && capacity - got >= kReadChunk) {
                // The caller has room for a burst: the port's bytes go straight to it.
                const long n = ReadAvailable(data + got, capacity - got);
                if (n < 0) {
                    err = static_cast<int>(-n);
                } else if (n == 0 && hangUp) {
                    err = EIO;
                } else {
                    NoteReceived(data + got, static_cast<size_t>(n));
                    got += static_cast<DWORD>(n);
                }
            } else if (got < count) {
                // Read what the port holds in one go, not just what this call needs: at high
                // line rates the frame reader asks for a few bytes at a time, and one system
                // call per request would cap the telegram rate. The rest waits in the
                // look-ahead for the next call.
                BYTE chunk[kReadChunk];
                const long n = ReadAvailable(chunk, sizeof chunk);
                if (n < 0) {
                    err = static_cast<int>(-n);
                } else if (n == 0 && hangUp) {
                    err = EIO;
                } else {
                    const auto arrived = static_cast<size_t>(n);
                    NoteReceived(chunk, arrived);
                    const size_t take = std::min<size_t>(arrived, capacity - got);
                    std::copy_n(chunk, take, data + got);
                    m_lookAhead.insert(m_lookAhead.end(), chunk + take, chunk + arrived);
                    got += static_cast<DWORD>(take);
                }
            }
            moved = got != before;
            done = got >= count;
            return err;
        });
    const int err = ended.error;
    {
        std::lock_guard state(m_stateLock);
        m_receiveActive = false;
        if (m_waitArmed) {
            SignalSerialEvent(m_waitEvent); // the wait reads the port itself again
        }
    }

    if (received != nullptr) {
        *received = got;
    }
    if (err == EIO || err == ENXIO || err == ENODEV) {
        m_portLost = true;
    }
    if (err != 0) {
        return FailSystem(err);
    }
    if (got >= count) {
        return TRUE;
    }
    return Fail(ended.totalTimeout && m_useOverlapped ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
}

BOOL CSerialDevice::Send(const BYTE* data, DWORD count) {
    std::lock_guard writeLock(m_writeLock);
    const int fd = m_port.load();
    if (const int check = linkwell::CheckTransfer(fd, data, count); check != 0) {
        return check == linkwell::NOTHING_TO_MOVE ? TRUE : FailSystem(check);
    }
    const Clock::time_point deadline =
        IoDeadline(Clock::now(), m_timeouts.writeConstant, m_timeouts.writeMultiplier, count);
    {
        std::lock_guard state(m_stateLock);
        if (m_closing) {
            return FailSystem(ECANCELED);
        }
        ClearSerialEvent(m_writeEvent);
    }

    DWORD sent = 0;
    const linkwell::SDescriptorWait wait{fd, POLLOUT, m_writeEvent, deadline};
    const linkwell::SDescriptorIoEnd ended =
        linkwell::RunDescriptorIo(wait, [&](bool hangUp, bool& moved, bool& done) {
            int err = 0;
            while (sent < count) {
                const ssize_t n = write(fd, data + sent, count - sent);
                if (n > 0) {
                    sent += static_cast<DWORD>(n);
                    moved = true;
                    continue;
                }
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    err = errno;
                } else if (hangUp) {
                    err = EIO;
                }
                break;
            }
            done = sent >= count;
            return err;
        });
    int err = ended.error;
    bool timedOut = ended.totalTimeout;

    // Blocking mode returns only when the driver has passed the bytes on (within the
    // write timeout, so that a line held by flow control cannot stall the caller).
    while (err == 0 && !timedOut && !m_useOverlapped) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        pollfd wake{m_writeEvent, POLLIN, 0};
        const int step = PollTimeoutUntil(std::min(deadline, now + kDrainStep), now);
        if (poll(&wake, 1, step) > 0) {
            err = ECANCELED;
        }
    }

    if (err != 0) {
        return FailSystem(err);
    }
    if (timedOut && (m_useOverlapped || sent == count)) {
        return Fail(SERIAL_ERR_TIMEOUT);
    }
    if (sent != count) {
        return Fail(SERIAL_ERR_COUNT);
    }
    return TRUE;
}

BOOL CSerialDevice::WaitForChar(BYTE ch, WORD timeoutMs) {
    std::lock_guard waitLock(m_waitLock);
    const int fd = m_port.load();
    if (fd < 0) {
        return FailSystem(EBADF);
    }
    const Clock::time_point deadline = Clock::now() + milliseconds(timeoutMs);
    {
        std::lock_guard state(m_stateLock);
        if (m_closing) {
            return FailSystem(ECANCELED);
        }
        ClearSerialEvent(m_waitEvent);
        m_waitChar = ch;
        m_waitSeen = false;
        m_waitArmed = true;
    }

    UINT failure = 0;
    bool hangUp = false;
    for (;;) {
        bool seen = false;
        bool receiving = false;
        {
            std::lock_guard state(m_stateLock);
            receiving = m_receiveActive;
            if (m_closing) {
                failure = SERIAL_ERR_SYSTEM + ECANCELED;
            } else if (!m_waitSeen && !receiving) {
                // No Receive runs: read ahead for it, keeping every byte.
                BYTE buffer[256];
                const long n = ReadAvailable(buffer, sizeof buffer);
                if (n < 0) {
                    failure = SERIAL_ERR_SYSTEM + static_cast<UINT>(-n);
                } else if (n == 0 && hangUp) {
                    failure = SERIAL_ERR_SYSTEM + EIO;
                } else {
                    m_lookAhead.insert(m_lookAhead.end(), buffer, buffer + n);
                    NoteReceived(buffer, static_cast<size_t>(n));
                }
            }
            seen = m_waitSeen;
        }
        if (seen || failure != 0) {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            failure = SERIAL_ERR_TIMEOUT;
            break;
        }
        // While a Receive runs it reads the port and signals the wake-up descriptor when it
        // sees the character or ends; otherwise watch the port as well.
        pollfd fds[2] = {{m_waitEvent, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, receiving ? 1 : 2, PollTimeoutUntil(deadline, now)) < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = SERIAL_ERR_WAIT;
            break;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            ClearSerialEvent(m_waitEvent);
        }
        if (!receiving) {
            if ((fds[1].revents & POLLNVAL) != 0) {
                failure = SERIAL_ERR_SYSTEM + EBADF;
                break;
            }
            hangUp = (fds[1].revents & kHangUp) != 0;
        }
    }
    {
        std::lock_guard state(m_stateLock);
        m_waitArmed = false;
    }
    return failure == 0 ? TRUE : Fail(failure);
}
