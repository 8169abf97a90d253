/*
 * Checks that CLocalTimeConverter turns a SYSTEMTIME into local epoch milliseconds the same way
 * the C library's mktime does, across hour and day borders and across the daylight-saving changes,
 * and that DifferenceMs gives the signed gap between two times. Direct is the reference each
 * conversion is compared with. The fixture's ZoneGuard fixes one zone with daylight saving for
 * every test. A last test brackets a CSystemClock reading between two calls to std::time.
 */
#include "monitor/LocalTimeConverter.h"
#include "monitor/SystemClock.h"
#include "support/DrivenClock.h"
#include "support/MonitorFakes.h"

#include "support/ZoneGuard.h"

#include <gtest/gtest.h>

#include <ctime>

using monitor::CLocalTimeConverter;
using monitortest::At;

namespace {

// Reference conversion: fills a std::tm from the calendar fields, lets mktime decide whether
// daylight saving applies (tm_isdst = -1), then adds the milliseconds, which std::tm cannot hold.
std::int64_t Direct(const SYSTEMTIME& t) {
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000 + t.wMilliseconds;
}

// In a zone with daylight saving, whatever the machine's zone is.
class LocalTimeConverter : public testing::Test {
protected:
    testutil::ZoneGuard zone; // Central European
};

TEST_F(LocalTimeConverter, AgreesWithTheCalendarConversionAcrossHoursAndDays) {
    CLocalTimeConverter converter;
    // Back and forth over hour and day borders, so the kept hour is replaced often.
    for (int ms : {0, 1, 999, 59999, 2000000, -3600000, 50000000, 1, 86400000, 86399999}) {
        const SYSTEMTIME t = At(ms);
        EXPECT_EQ(converter.ToMs(t), Direct(t)) << ms;
    }
    // DifferenceMs is "to minus from": At(500) to At(3601500) is 3601000 ms forward, and swapping
    // the arguments gives the negative.
    EXPECT_EQ(converter.DifferenceMs(At(500), At(3601500)), 3601000);
    EXPECT_EQ(converter.DifferenceMs(At(3601500), At(500)), -3601000);
}

// On the days the clocks change, the hours of the day are not all an hour apart.
TEST_F(LocalTimeConverter, FollowsTheDaylightSavingChanges) {
    struct Case {
        const char* what;
        SYSTEMTIME from;
        SYSTEMTIME to;
        std::int64_t differenceMs;
    };
    // The expected gaps are wall-clock gaps corrected by the hour the change adds or removes. In
    // spring, 01:59:59.500 to 03:00:00.500 is one real second, and 00:30 to 08:30 is seven hours,
    // not eight. In autumn, 23:00 to 05:00 across the change is seven hours, not six, and 04:00 to
    // 20:00 after it stays sixteen.
    const Case cases[] = {
        {"spring: 02:00 CET becomes 03:00 CEST", monitortest::Time(2026, 3, 29, 1, 59, 59, 500),
         monitortest::Time(2026, 3, 29, 3, 0, 0, 500), 1000},
        {"spring: the morning of the change", monitortest::Time(2026, 3, 29, 0, 30, 0, 0),
         monitortest::Time(2026, 3, 29, 8, 30, 0, 0), 7 * 3600000},
        {"autumn: the evening after the change", monitortest::Time(2026, 10, 25, 4, 0, 0, 0),
         monitortest::Time(2026, 10, 25, 20, 0, 0, 0), 16 * 3600000},
        {"autumn: across the change", monitortest::Time(2026, 10, 24, 23, 0, 0, 0),
         monitortest::Time(2026, 10, 25, 5, 0, 0, 0), 7 * 3600000},
        {"a summer day", monitortest::Time(2026, 7, 1, 0, 0, 0, 0),
         monitortest::Time(2026, 7, 2, 0, 0, 0, 0), 24 * 3600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh converter for each case, so no kept hour from the case before is reused.
        CLocalTimeConverter converter;
        EXPECT_EQ(converter.ToMs(c.from), Direct(c.from));
        EXPECT_EQ(converter.ToMs(c.to), Direct(c.to));
        EXPECT_EQ(converter.DifferenceMs(c.from, c.to), c.differenceMs);
    }
}

TEST_F(LocalTimeConverter, EmptyTimeDoesNotFail) {
    CLocalTimeConverter converter;
    // A zeroed SYSTEMTIME gives the reference a year of -1900 and a month of -1; the test only
    // asks that both conversions agree and that nothing fails.
    const SYSTEMTIME zero{};
    EXPECT_EQ(converter.ToMs(zero), Direct(zero));
}

} // namespace

namespace {

TEST(SystemClock, GivesTheLocalTimeOfTheMachine) {
    monitor::CSystemClock clock;
    CLocalTimeConverter converter;
    // std::time cuts to whole seconds, so before is rounded down and after gets one second added;
    // a reading with milliseconds then still lies within [before, after].
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
    const std::int64_t now = converter.ToMs(clock.Now());
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr)) * 1000 + 1000;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

} // namespace
