#pragma once
// Turns local calendar times into a millisecond count, so that time differences follow the
// local-time conversion of the system (daylight saving included) and need only one
// subtraction. Converting is the hot path of the statistics (once per telegram), so the
// calendar conversion of the last hour seen is kept.

#include "linkwell/Types.h"

#include <cstdint>

namespace monitor {

// Not thread-safe: one converter per user.
class CLocalTimeConverter {
public:
    // Calendar seconds of the local time (year - 1900, month - 1, day, hour, minute, second,
    // daylight saving decided by the system) times 1000 plus the milliseconds. Out-of-range
    // fields are normalised like the C library does; never fails.
    std::int64_t ToMs(const SYSTEMTIME& t);

    // b - a in milliseconds, by the rule above.
    std::int64_t DifferenceMs(const SYSTEMTIME& a, const SYSTEMTIME& b) {
        return ToMs(b) - ToMs(a);
    }

private:
    bool m_cacheValid = false;
    WORD m_year = 0, m_month = 0, m_day = 0, m_hour = 0;
    std::int64_t m_hourStart = 0; // calendar seconds at minute 0, second 0 of that hour
};

} // namespace monitor
