/*
 * Owns the master end of a pseudo-terminal that serves as the simulated serial port. open creates
 * and unlocks the master, names the slave and puts it in raw mode. read and write poll the
 * nonblocking master and turn hang-ups into disconnect results. m_fdMutex is taken shared by
 * everything that uses the descriptor and exclusively by open and close, so close waits for reads
 * and writes in progress; m_writeMutex keeps concurrent writes from interleaving.
 */
#include "modulesim/PtyPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace modulesim {

namespace {

constexpr int POLL_STEP_MS = 50; // longest single wait inside write(), for the stop check

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

PtyPort::~PtyPort() {
    close();
}

bool PtyPort::open(std::string* error) {
    // Any earlier master is closed before the lock is taken here, since close takes the same lock.
    close();
    std::unique_lock fdLock(m_fdMutex);
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        return false;
    };

    // Nonblocking, so read can drain the port until EAGAIN and write can poll with short steps.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        return fail(systemError("posix_openpt"));
    if (::grantpt(m_master) != 0)
        return fail(systemError("grantpt"));
    if (::unlockpt(m_master) != 0)
        return fail(systemError("unlockpt"));
    char name[256] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(systemError("ptsname_r"));
    m_path = name;

    // Raw, no echo, no line editing: the bytes pass unchanged in both directions. The
    // settings belong to the terminal, not to this descriptor, so they outlive the close;
    // closing it also makes the master report a hang-up until the PC opens the port.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return fail(systemError("open pty slave"));
    termios tio{};
    bool ok = ::tcgetattr(slave, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        // The PC's reads then return as soon as a single byte is there, without any inter-byte
        // timer.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ok = ::tcsetattr(slave, TCSANOW, &tio) == 0;
    }
    const std::string reason = ok ? std::string() : systemError("set pty slave raw");
    ::close(slave);
    if (!ok)
        return fail(reason);
    return true;
}

void PtyPort::close() {
    std::unique_lock fdLock(m_fdMutex);
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

bool PtyPort::peerConnected() const {
    std::shared_lock fdLock(m_fdMutex);
    if (m_master < 0)
        return false;
    // A zero-timeout poll: while no program has the slave open, the master reports a hang-up.
    pollfd p{m_master, POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void PtyPort::discardUnread() {
    std::shared_lock fdLock(m_fdMutex);
    if (m_master < 0)
        return;
    // Flushing from the master side leaves what the terminal has already taken in.
    const int slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}

PtyPort::ReadResult PtyPort::read(std::vector<BYTE>& out, int timeoutMs) {
    std::shared_lock fdLock(m_fdMutex);
    if (m_master < 0)
        return ReadResult::Failed;
    pollfd p{m_master, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? ReadResult::Idle : ReadResult::Failed;
    if (r == 0)
        return ReadResult::Idle;
    if (p.revents & POLLNVAL)
        return ReadResult::Failed;

    bool got = false;
    if (p.revents & POLLIN) {
        // Bytes written just before the PC closed the port are still delivered.
        BYTE buffer[4096];
        for (;;) {
            // Drains everything available in 4 KB pieces before returning.
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                out.insert(out.end(), buffer, buffer + n);
                got = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break; // EAGAIN: all read; EIO: the PC closed the port
        }
    }
    if (got)
        return ReadResult::Data;
    // Disconnected is returned only when nothing was read, so the final bytes are handed over
    // before the hang-up.
    if (p.revents & (POLLHUP | POLLERR))
        return ReadResult::Disconnected;
    return ReadResult::Idle;
}

PtyPort::WriteResult PtyPort::write(const BYTE* data, size_t count, const std::atomic<bool>& stop,
                                    std::chrono::milliseconds timeout, size_t* written) {
    std::shared_lock fdLock(m_fdMutex);
    std::lock_guard lock(m_writeMutex);
    size_t done = 0;
    auto finish = [&](WriteResult r) {
        if (written)
            *written = done;
        return r;
    };
    if (m_master < 0)
        return finish(WriteResult::Failed);

    // Until the port takes nothing for the whole time-out, write goes on retrying.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (done < count) {
        if (stop.load())
            return finish(WriteResult::Stopped);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return finish(WriteResult::TimedOut);
        pollfd p{m_master, POLLOUT, 0};
        const int r =
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), POLL_STEP_MS)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return finish(WriteResult::Failed);
        }
        if (p.revents & (POLLHUP | POLLERR))
            return finish(WriteResult::NotConnected);
        if (p.revents & POLLNVAL)
            return finish(WriteResult::Failed);
        // Woken without room to write, for example by a signal: try again.
        if (!(p.revents & POLLOUT))
            continue;
        const ssize_t n = ::write(m_master, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            // The time-out measures a port that takes nothing, not a long write.
            deadline = std::chrono::steady_clock::now() + timeout;
        } else if (n < 0 && errno == EIO) {
            return finish(WriteResult::NotConnected);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return finish(WriteResult::Failed);
        }
    }
    return finish(WriteResult::Written);
}

// Gives the text used in log lines about failed writes; "?" covers values outside the switch.
const char* PtyPort::resultName(WriteResult r) {
    switch (r) {
    case WriteResult::Written:
        return "written";
    case WriteResult::NotConnected:
        return "port not open on the other side";
    case WriteResult::Stopped:
        return "simulator stopping";
    case WriteResult::TimedOut:
        return "port not read (write timed out)";
    case WriteResult::Failed:
        return "write failed";
    }
    return "?";
}

} // namespace modulesim
