#pragma once
// Wake-up descriptors of the serial back end: an eventfd that a poll() can wait on next to
// the port, so that another thread can end the wait at once.

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

// Returns the new descriptor, or -1 with errno set.
inline int CreateSerialEvent() {
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

inline void SignalSerialEvent(int event) {
    if (event >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(event, &one, sizeof one);
    }
}

inline void ClearSerialEvent(int event) {
    if (event >= 0) {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t got = read(event, &value, sizeof value);
    }
}
