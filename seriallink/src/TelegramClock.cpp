#include "TelegramClock.h"

#include "linkwell/LocalTime.h"

namespace linkwell {

SYSTEMTIME ClockAnchor::stamp() const {
    // The elapsed time is added at full precision and the sum cut to milliseconds once,
    // so a stamp is never more than 1 ms before the moment it marks.
    const auto elapsed = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::steady_clock::now() - m_tick);
    return ToLocalTime(m_system + elapsed);
}

} // namespace linkwell
