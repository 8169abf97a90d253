/*
 * Converts a system-clock time into SYSTEMTIME local calendar fields through localtime_r, cut to
 * whole milliseconds.
 */
#include "linkwell/LocalTime.h"

#include <ctime>

namespace linkwell {

SYSTEMTIME ToLocalTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    // Flooring rather than truncating keeps the milliseconds in 0..999 also before the epoch:
    // -1500 ms gives whole -2 s and millis 500.
    auto whole = floor<seconds>(sinceEpoch);
    const auto millis = sinceEpoch - whole;
    const auto clockSeconds = static_cast<std::time_t>(whole.count());
    std::tm local{};
    localtime_r(&clockSeconds, &local);

    SYSTEMTIME out;
    // tm counts years from 1900 and months from 0; SYSTEMTIME wants the full year and months from
    // 1.
    out.wYear = static_cast<WORD>(local.tm_year + 1900);
    out.wMonth = static_cast<WORD>(local.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out.wDay = static_cast<WORD>(local.tm_mday);
    out.wHour = static_cast<WORD>(local.tm_hour);
    out.wMinute = static_cast<WORD>(local.tm_min);
    out.wSecond = static_cast<WORD>(local.tm_sec);
    out.wMilliseconds = static_cast<WORD>(millis.count());
    return out;
}

SYSTEMTIME LocalTimeNow() { return ToLocalTime(std::chrono::system_clock::now()); }

} // namespace linkwell
