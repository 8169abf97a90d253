#include "TelegramClock.h"

#include <ctime>

namespace linkwell {

SYSTEMTIME ClockAnchor::stamp() const {
    // The elapsed time is added at full precision and the sum cut to milliseconds once,
    // so a stamp is never more than 1 ms before the moment it marks.
    const auto elapsed = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::steady_clock::now() - m_tick);
    return toLocal(m_system + elapsed);
}

SYSTEMTIME ClockAnchor::toLocal(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = sinceEpoch - seconds;
    if (millis.count() < 0) {
        millis += std::chrono::seconds(1);
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&whole, &local);

    SYSTEMTIME out;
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

} // namespace linkwell
