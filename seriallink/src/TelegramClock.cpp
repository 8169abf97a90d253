/*
 * Measures time since an anchor on the monotonic clock and adds such spans to the anchor's one
 * system-clock reading.
 */
#include "TelegramClock.h"

namespace linkwell {

std::chrono::steady_clock::duration ClockAnchor::elapsed() const {
    return std::chrono::steady_clock::now() - m_tick;
}

std::chrono::system_clock::time_point
ClockAnchor::systemTimeAfter(std::chrono::steady_clock::duration elapsed) const {
    return m_system + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

} // namespace linkwell
