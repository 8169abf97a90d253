/*
 * ToLocal reuses the calendar fields of the last whole second and calls ToLocalTime only when a
 * time lands in another second.
 */
#include "LocalTimeCache.h"

#include "linkwell/LocalTime.h"

namespace linkwell {

SYSTEMTIME CLocalTimeCache::ToLocal(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    const auto whole = floor<seconds>(sinceEpoch);
    // Any change of second, forward or back, converts anew: 12:00:00.999 followed by 12:00:01.000
    // makes two conversions.
    if (!m_valid || whole.count() != m_second) {
        m_fields = ToLocalTime(system_clock::time_point(whole));
        m_second = whole.count();
        m_valid = true;
        ++m_conversions;
    }
    SYSTEMTIME out = m_fields;
    // Milliseconds come from the floored second, so they stay within 0..999.
    out.wMilliseconds = static_cast<WORD>((sinceEpoch - whole).count());
    return out;
}

} // namespace linkwell
