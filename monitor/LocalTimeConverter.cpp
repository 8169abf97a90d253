#include "monitor/LocalTimeConverter.h"

#include <ctime>

namespace monitor {

std::int64_t CLocalTimeConverter::ToMs(const SYSTEMTIME& t) {
    // Daylight-saving changes fall on whole hours, so minutes and seconds can be added to
    // the start of the hour without asking the C library again.
    if (!m_cacheValid || t.wYear != m_year || t.wMonth != m_month || t.wDay != m_day ||
        t.wHour != m_hour) {
        std::tm tm{};
        tm.tm_year = t.wYear - 1900;
        tm.tm_mon = t.wMonth - 1;
        tm.tm_mday = t.wDay;
        tm.tm_hour = t.wHour;
        tm.tm_isdst = -1;
        m_hourStart = static_cast<std::int64_t>(std::mktime(&tm));
        m_year = t.wYear;
        m_month = t.wMonth;
        m_day = t.wDay;
        m_hour = t.wHour;
        m_cacheValid = true;
    }
    const std::int64_t seconds =
        m_hourStart + static_cast<std::int64_t>(t.wMinute) * 60 + t.wSecond;
    return seconds * 1000 + t.wMilliseconds;
}

} // namespace monitor
