#include "shell/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// Only lock-free atomics may be touched from a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);

// The pipe's write end while an object watches, else -1.
std::atomic<int> g_writeFd{-1};
// Handlers between reading g_writeFd and finishing their write: the pipe must not be closed
// (and its number reused by another file) under them.
std::atomic<int> g_handlersInside{0};
// Set while an object owns the process's actions for the watched signals.
std::atomic<bool> g_taken{false};

extern "C" void OnTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    g_handlersInside.fetch_add(1);
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // Non-blocking: a full pipe drops the byte instead of stopping the thread.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    g_handlersInside.fetch_sub(1);
    errno = savedErrno;
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

struct CTerminationSignals::SPrevious {
    std::vector<struct sigaction> actions;
};

const std::vector<int>& CTerminationSignals::Signals() {
    static const std::vector<int> watched{SIGTERM, SIGINT};
    return watched;
}

CTerminationSignals::CTerminationSignals(QObject* parent)
    : QObject(parent), m_previous(std::make_unique<SPrevious>()) {
    if (g_taken.exchange(true)) {
        m_error = "another object already watches SIGTERM and SIGINT";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_error = SystemError("cannot create the signal pipe");
        g_taken.store(false);
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    g_writeFd.store(m_writeFd);
    m_notifier = new QSocketNotifier(static_cast<qintptr>(m_readFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationSignals::ReadPipe);

    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' blocking calls carry on after the handler instead of failing.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : Signals()) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, &action, &previous) != 0) {
            m_error = SystemError("cannot install the signal handler");
            Restore();
            return;
        }
        m_previous->actions.push_back(previous);
    }
    m_bWatching = true;
}

CTerminationSignals::~CTerminationSignals() {
    Restore();
}

void CTerminationSignals::Restore() {
    // Previous actions first, so that no signal falls between the two handlers unseen.
    for (std::size_t i = 0; i < m_previous->actions.size(); ++i)
        ::sigaction(Signals()[i], &m_previous->actions[i], nullptr);
    m_previous->actions.clear();
    m_bWatching = false;
    if (m_readFd < 0)
        return;
    g_writeFd.store(-1);
    // A handler on another thread may still be writing; it takes a few instructions.
    while (g_handlersInside.load() != 0)
        std::this_thread::yield();
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_writeFd);
    ::close(m_readFd);
    m_writeFd = -1;
    m_readFd = -1;
    g_taken.store(false);
}

void CTerminationSignals::ReadPipe() {
    // Everything waiting is read before the first emit: a receiver that runs an event loop
    // of its own gets here again and must find only what came after.
    std::vector<unsigned char> received;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n > 0) {
            received.insert(received.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // empty (EAGAIN)
    }
    const QPointer<CTerminationSignals> alive(this);
    for (unsigned char signalNumber : received) {
        emit Received(signalNumber);
        if (!alive)
            return;
    }
}
