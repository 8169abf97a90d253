#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a desktop logging out, Ctrl-C in the terminal, kill) into a Qt
// signal on the event loop, so that the program can end the way its window's close command
// does instead of dying on the spot.
//
// The signal handler does nothing but write the signal's number as one byte into a
// non-blocking pipe (write(2) is async-signal-safe; errno is kept). A QSocketNotifier on the
// pipe's read end emits Received() for every byte on the thread that created this object,
// from its event loop. The handler may run on any thread of the process, also while this
// object is being destroyed. When the pipe is full the byte is dropped: the earlier ones are
// still waiting to be handled.
//
// At most one object watches at a time (signal actions belong to the process). The
// constructor never throws: when the pipe or the handlers cannot be set up, or another
// object already watches, IsWatching() is false, Error() says why and the signals keep their
// previous actions. The destructor restores the previous actions, then closes the pipe once
// no handler is still inside its write; a signal arriving after that gets the previous
// action (by default, the end of the process).
//
// Threads: create, use and destroy on one thread that runs a Qt event loop.
class CTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;
    ~CTerminationSignals() override;

    bool IsWatching() const { return m_bWatching; }
    // Why the signals are not watched; empty while they are.
    const std::string& Error() const { return m_error; }
    // The watched signals: SIGTERM and SIGINT.
    static const std::vector<int>& Signals();

signals:
    // One watched signal has arrived. Emitted once per signal handled, in the order of
    // arrival; the kernel may merge a signal into one of its kind that is still pending.
    void Received(int signalNumber);

private:
    void ReadPipe();
    void Restore();

    struct SPrevious;
    bool m_bWatching = false;
    std::string m_error;
    int m_readFd = -1;
    int m_writeFd = -1;
    std::unique_ptr<SPrevious> m_previous;
    QSocketNotifier* m_notifier = nullptr;
};
