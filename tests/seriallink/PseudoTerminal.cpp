/*
 * Implements PseudoTerminal with POSIX pty calls. The constructor opens a master, unlocks the
 * slave and records its path; on any failure the master is closed, so IsValid is false. Write
 * loops until every byte is written, and Read polls until it has count bytes or the deadline
 * passes.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal() {
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal, and O_CLOEXEC
    // keeps it out of child processes.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        return;
    }
    char name[PATH_MAX] = {};
    termios tio{};
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0 || tcgetattr(m_master, &tio) != 0) {
        // Closing here leaves m_master at -1 and the slave path empty, so IsValid reports the
        // failure.
        CloseMaster();
        return;
    }
    // Raw mode makes the master pass bytes unchanged, with no echo or line editing.
    cfmakeraw(&tio);
    tcsetattr(m_master, TCSANOW, &tio);
    m_slavePath = name;
}

PseudoTerminal::~PseudoTerminal() {
    CloseMaster();
}

void PseudoTerminal::CloseMaster() {
    if (m_master >= 0) {
        close(m_master);
        m_master = -1;
    }
}

bool PseudoTerminal::Write(const std::vector<BYTE>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes at the offset reached.
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero return or an error other than EINTR ends with false; bytes written before that
        // stay written.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::vector<BYTE> PseudoTerminal::Read(size_t count, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::vector<BYTE> bytes;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd fd{m_master, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) {
            // A poll timeout or error loops back to the deadline check.
            continue;
        }
        BYTE buffer[4096];
        // Never asks for more than is still missing, so the result never exceeds count.
        const size_t want = std::min(sizeof buffer, count - bytes.size());
        const ssize_t n = read(m_master, buffer, want);
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            break;
        }
    }
    // The result can be shorter than count when the deadline passed or read failed.
    return bytes;
}
