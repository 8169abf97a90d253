#pragma once

#include "IoDeadline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>

// The transfer loop of the back ends that talk to a file descriptor (serial port, socket):
// try a step, and while it is not done wait with poll() on the descriptor and on the call's
// own wake-up descriptor, within the serial-style total timeout and, for reads, the gap
// allowed after a byte. Never a blocking system call, so a purge or Close (signalling the
// wake-up descriptor) ends a wait at once, and so does a descriptor that goes away.
// Thread affinity: the calling thread; the step takes whatever locks it needs.
namespace linkwell {

struct SDescriptorWait {
    int fd = -1;             // the port or socket
    short events = POLLIN;   // POLLIN to read, POLLOUT to write
    int wake = -1;           // readable when the call is to give up (ECANCELED)
    IoClock::time_point end; // the total timeout
    // For reads: stop once the line has been quiet this long after a byte (0: never).
    std::chrono::milliseconds interval{0};
};

// Returned by CheckTransfer when there is nothing to move: the transfer succeeds at once.
inline constexpr int NOTHING_TO_MOVE = -1;

// The checks before a transfer of `count` bytes at `data` on `fd`: 0 to go on,
// NOTHING_TO_MOVE, or the errno to fail with (EBADF: the port is not open, EINVAL: no buffer).
inline int CheckTransfer(int fd, const void* data, DWORD count) {
    if (fd < 0)
        return EBADF;
    if (count == 0)
        return NOTHING_TO_MOVE;
    return data == nullptr ? EINVAL : 0;
}

// How a transfer loop ended.
struct SDescriptorIoEnd {
    int error = 0;             // an errno, 0 when none
    bool totalTimeout = false; // the total timeout ran out
};

// One step of a transfer: moves what it can without waiting and reports whether bytes moved
// and whether the transfer is complete; returns 0 or an errno that ends the transfer.
// `hangUp`: the last poll() reported a hang-up or error on the descriptor.
//   int step(bool hangUp, bool& moved, bool& done)
template <typename Step>
SDescriptorIoEnd RunDescriptorIo(const SDescriptorWait& wait, Step&& step) {
    SDescriptorIoEnd end;
    bool hangUp = false;
    bool anyMoved = false;
    IoClock::time_point lastMoved;
    for (;;) {
        bool moved = false;
        bool done = false;
        end.error = step(hangUp, moved, done);
        if (moved) {
            anyMoved = true;
            lastMoved = IoClock::now();
        }
        if (end.error != 0 || done)
            return end;
        const IoClock::time_point now = IoClock::now();
        if (now >= wait.end) {
            end.totalTimeout = true;
            return end;
        }
        IoClock::time_point until = wait.end;
        if (wait.interval.count() != 0 && anyMoved) {
            const IoClock::time_point gapEnd = lastMoved + wait.interval;
            if (now >= gapEnd)
                return end; // the line went quiet after some bytes
            until = std::min(until, gapEnd);
        }
        pollfd fds[2] = {{wait.fd, wait.events, 0}, {wait.wake, POLLIN, 0}};
        if (poll(fds, 2, PollTimeoutUntil(until, now)) < 0) {
            if (errno == EINTR)
                continue;
            end.error = errno;
            return end;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            end.error = ECANCELED; // purge or Close
            return end;
        }
        if ((fds[0].revents & POLLNVAL) != 0) {
            end.error = EBADF;
            return end;
        }
        hangUp = (fds[0].revents & (POLLHUP | POLLERR)) != 0;
    }
}

} // namespace linkwell
