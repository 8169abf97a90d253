#pragma once
// Time stamps of received telegrams: the system clock is read once when a read begins and
// the time until the read returned is added from the monotonic clock, so a stamp follows
// the moment the bytes arrived even when the system clock moves in coarse steps.

#include <chrono>

namespace linkwell {

class ClockAnchor {
public:
    static ClockAnchor now() {
        return ClockAnchor(std::chrono::system_clock::now(), std::chrono::steady_clock::now());
    }

    // Time elapsed since the anchor, from the monotonic clock.
    std::chrono::steady_clock::duration elapsed() const;
    // Anchor system time + `elapsed`, at full precision: cut to milliseconds once, later,
    // a stamp is never more than 1 ms before the moment it marks.
    std::chrono::system_clock::time_point
    systemTimeAfter(std::chrono::steady_clock::duration elapsed) const;

private:
    ClockAnchor(std::chrono::system_clock::time_point system,
                std::chrono::steady_clock::time_point tick)
        : m_system(system), m_tick(tick) {}

    std::chrono::system_clock::time_point m_system;
    std::chrono::steady_clock::time_point m_tick;
};

} // namespace linkwell
