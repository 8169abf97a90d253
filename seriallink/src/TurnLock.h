#pragma once

#include "linkwell/linkwell_export.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A mutual-exclusion lock that serves waiting threads in the order in which they asked.
//
// A device is shared by the receiving thread, which reads in a loop and gives the device
// up only between two reads, and by the threads that send or call device functions. With a
// plain mutex the receiving thread usually takes the device back at once and a sender may
// wait for many reads. Here a thread that unlocks and locks again queues behind everybody
// already waiting, so a waiting sender gets the device at the next hand-over: it waits at
// most for the operation in progress and for those that asked before it.
//
// Meets the standard Lockable requirements (lock, try_lock, unlock), so std::lock_guard,
// std::unique_lock and std::scoped_lock work with it.
//
// Threads: any thread may lock. Not recursive: a thread that locks again while it holds the
// lock waits for itself forever. Only the holder unlocks. The lock must be free, with no
// thread waiting, when it is destroyed.
class LINKWELL_EXPORT CTurnLock {
public:
    CTurnLock() = default;
    CTurnLock(const CTurnLock&) = delete;
    CTurnLock& operator=(const CTurnLock&) = delete;
    ~CTurnLock();

    // Waits until every thread that asked earlier has had its turn, then holds the lock.
    void lock();
    // Takes the lock only when nobody holds it and nobody waits for it: it never jumps the
    // queue. True when the lock is now held by the caller.
    bool try_lock();
    // Hands the lock to the longest-waiting thread, if any.
    void unlock();

    // Number of threads waiting in lock() at this moment (the holder not counted). A
    // snapshot for tests and diagnostics; it may change at once.
    unsigned WaitingCount() const;

private:
    mutable std::mutex m_state;
    std::condition_variable m_turnChanged;
    // Tickets handed out and the ticket being served. The holder has m_serving; the lock
    // is free when both are equal. 64 bits cannot wrap in the life of a process.
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};
