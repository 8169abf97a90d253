#pragma once

#include "linkwell/Types.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace modulesim {

// The module's end of a pseudo-terminal. The other end (the slave, portPath()) is the
// serial port the PC program opens; it is set raw without echo once, and the settings stay
// with the terminal. The master is non-blocking and every wait is a poll with a time-out,
// so no call blocks longer than it is told.
//
// Thread affinity: read() from one thread at a time; write() and peerConnected() from any
// thread (writes are serialised, so the bytes of one write never mix with another's).
// close() waits for the calls in progress: set their stop flag first.
class PtyPort {
public:
    enum class ReadResult { Data, Idle, Disconnected, Failed };
    enum class WriteResult { Written, NotConnected, Stopped, TimedOut, Failed };

    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Creates the terminal pair. False with a reason in `error`.
    bool open(std::string* error);
    void close();
    bool isOpen() const { return m_master >= 0; }
    const std::string& portPath() const { return m_path; }

    // True while some program has the port (slave) open.
    bool peerConnected() const;

    // Drops what was written to the port but not read before the program closed it, as a
    // real line loses what is sent while nobody listens; the next program starts afresh.
    // Call only while nobody has the port open (it opens the port for a moment).
    void discardUnread();

    // Waits up to `timeoutMs` for bytes from the PC and appends what has arrived to `out`.
    // Disconnected: nobody has the port open (returns at once, the caller pauses).
    ReadResult read(std::vector<BYTE>& out, int timeoutMs);

    // Writes all `count` bytes unless nobody has the port open (nothing is written then),
    // `stop` is set, or the port takes no byte for `timeout`. `written` receives the number
    // of bytes that went out, which is less than `count` on every result but Written.
    WriteResult write(const BYTE* data, size_t count, const std::atomic<bool>& stop,
                      std::chrono::milliseconds timeout, size_t* written = nullptr);

    static const char* resultName(WriteResult r);

private:
    int m_master = -1;
    std::string m_path;
    mutable std::shared_mutex m_fdMutex; // held shared while the descriptor is in use
    std::mutex m_writeMutex;
};

} // namespace modulesim
