/*
 * Converts between this machine's local calendar time and ISO 8601 text with milliseconds and a
 * UTC offset. FormatIsoTime finds the offset in force at the given local time through UtcOffset
 * and prints it after the fields. ParseIsoTime checks the text position by position with
 * ReadDigits and Expect, turns it into a UTC instant and hands that to linkwell::ToLocalTime. No
 * state is kept between calls.
 */
#include "site/payload/IsoTime.h"

#include "linkwell/LocalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace site {
namespace {

// Reads exactly `width` decimal digits at `pos`.
bool ReadDigits(std::string_view text, size_t pos, size_t width, int* out) {
    // The bounds check comes first so that a short text is never read past its end; no sign and no
    // spaces are accepted.
    if (pos + width > text.size())
        return false;
    int value = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

bool Expect(std::string_view text, size_t pos, char c) {
    return pos < text.size() && text[pos] == c;
}

// The UTC offset in force at the local time `fields`, in seconds.
long UtcOffset(const std::tm& fields) {
    std::tm asUtc = fields;
    // Treating the local fields as if they were UTC gives a number that exceeds the true instant
    // by exactly the offset: at +01:00, 12:00 local reads as 12:00 UTC, one hour after the true
    // instant of 11:00 UTC.
    const std::time_t reading = timegm(&asUtc);
    // First a guess from the offset in force now, checked by converting back: mktime reads
    // the zone anew on every call, which costs more than all the rest of a payload.
    std::tm check{};
    const std::time_t now = std::time(nullptr);
    if (localtime_r(&now, &check)) {
        // The candidate is accepted only if converting it back gives the same fields down to the
        // minute, which fails when the offset now differs from the one in force at `fields`.
        const std::time_t candidate = reading - check.tm_gmtoff;
        if (localtime_r(&candidate, &check) && check.tm_year == fields.tm_year &&
            check.tm_mon == fields.tm_mon && check.tm_mday == fields.tm_mday &&
            check.tm_hour == fields.tm_hour && check.tm_min == fields.tm_min)
            return check.tm_gmtoff;
    }
    // Near a change of daylight saving: the full conversion.
    std::tm local = fields;
    // With tm_isdst at -1, mktime decides whether daylight saving applies; if it cannot convert,
    // the offset falls back to 0 and the text then reads as UTC.
    local.tm_isdst = -1;
    const std::time_t instant = std::mktime(&local);
    return instant == static_cast<std::time_t>(-1) ? 0 : static_cast<long>(reading - instant);
}

} // namespace

std::string FormatIsoTime(const SYSTEMTIME& local) {
    std::tm fields{};
    fields.tm_year = local.wYear - 1900;
    fields.tm_mon = local.wMonth - 1;
    fields.tm_mday = local.wDay;
    fields.tm_hour = local.wHour;
    fields.tm_min = local.wMinute;
    fields.tm_sec = local.wSecond;
    const long offset = UtcOffset(fields);
    // The sign is printed apart from the magnitude, so -5400 seconds becomes 90 minutes and then
    // "-01:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u%c%02ld:%02ld",
                  unsigned{local.wYear}, unsigned{local.wMonth}, unsigned{local.wDay},
                  unsigned{local.wHour}, unsigned{local.wMinute}, unsigned{local.wSecond},
                  unsigned{local.wMilliseconds}, offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

std::optional<SYSTEMTIME> ParseIsoTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 0, 4, &year) || !Expect(text, 4, '-') ||
        !ReadDigits(text, 5, 2, &month) || !Expect(text, 7, '-') || !ReadDigits(text, 8, 2, &day) ||
        !Expect(text, 10, 'T') || !ReadDigits(text, 11, 2, &hour) || !Expect(text, 13, ':') ||
        !ReadDigits(text, 14, 2, &minute) || !Expect(text, 16, ':') ||
        !ReadDigits(text, 17, 2, &second))
        return std::nullopt;
    size_t pos = 19;
    int millis = 0;
    // One to three fraction digits are read and scaled to milliseconds: ".5" gives 500 and ".12"
    // gives 120. A fourth digit stays unread and then fails the offset check below, as does a dot
    // with no digits after it.
    if (Expect(text, pos, '.')) {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            millis = millis * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        for (; digits < 3; ++digits)
            millis *= 10;
    }
    int offsetMinutes = 0;
    if (Expect(text, pos, 'Z')) {
        ++pos;
    } else if (Expect(text, pos, '+') || Expect(text, pos, '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!ReadDigits(text, pos + 1, 2, &oh) || !Expect(text, pos + 3, ':') ||
            !ReadDigits(text, pos + 4, 2, &om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = sign * (oh * 60 + om);
        // Skips the sign, the two hour digits, the colon and the two minute digits.
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Trailing text is refused, and so is a second of 60.
    if (pos != text.size() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    // The system clock counts nanoseconds and reaches only 1678 to 2262; a receiver's clock
    // outside these years is wrong anyway.
    if (!date.ok() || year < 1970 || year > 2200)
        return std::nullopt;
    // Subtracting the offset gives UTC: 10:00 at +02:00 is 08:00 UTC.
    const auto instant = sys_days{date} + hours{hour} + minutes{minute} + seconds{second} +
                         milliseconds{millis} - minutes{offsetMinutes};
    return linkwell::ToLocalTime(time_point_cast<system_clock::duration>(instant));
}

} // namespace site
