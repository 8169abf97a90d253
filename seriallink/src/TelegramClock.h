#pragma once
// Time stamps of received telegrams: the system clock is read once when a read begins and
// the time until the header is complete is added from the monotonic clock, then turned into
// local calendar time with millisecond resolution.

#include "linkwell/Types.h"

#include <chrono>

namespace linkwell {

class ClockAnchor {
public:
    static ClockAnchor now() {
        return ClockAnchor(std::chrono::system_clock::now(), std::chrono::steady_clock::now());
    }

    // Local calendar time of (anchor system time + time elapsed since the anchor).
    SYSTEMTIME stamp() const;

private:
    ClockAnchor(std::chrono::system_clock::time_point system,
                std::chrono::steady_clock::time_point tick)
        : m_system(system), m_tick(tick) {}

    std::chrono::system_clock::time_point m_system;
    std::chrono::steady_clock::time_point m_tick;
};

} // namespace linkwell
