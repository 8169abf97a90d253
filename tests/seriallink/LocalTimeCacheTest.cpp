#include "LocalTimeCache.h"
#include "linkwell/LocalTime.h"
#include "support/ZoneGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

system_clock::time_point Utc(int year, unsigned month, unsigned day, int hour, int minute,
                             int second, int millis) {
    const sys_days date =
        year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    return system_clock::time_point(date + hours(hour) + minutes(minute) + seconds(second) +
                                    milliseconds(millis));
}

struct Local {
    int year, month, day, hour, minute, second, millis, weekday;
};

void ExpectLocal(const SYSTEMTIME& t, const Local& want) {
    EXPECT_EQ(t.wYear, want.year);
    EXPECT_EQ(t.wMonth, want.month);
    EXPECT_EQ(t.wDay, want.day);
    EXPECT_EQ(t.wHour, want.hour);
    EXPECT_EQ(t.wMinute, want.minute);
    EXPECT_EQ(t.wSecond, want.second);
    EXPECT_EQ(t.wMilliseconds, want.millis);
    EXPECT_EQ(t.wDayOfWeek, want.weekday);
}

// Two stamps 1 ms apart on either side of a boundary, converted one after the other by the
// same cache as the receiving thread does, and what the local calendar says they are.
struct BoundaryCase {
    const char* what;
    system_clock::time_point before;
    Local localBefore;
    Local localAfter;
};

class LocalTimeCacheTest : public testing::Test {
protected:
    testutil::ZoneGuard zone; // Central European: its change days are the boundaries below
};

TEST_F(LocalTimeCacheTest, StampsStayExactAcrossBoundaries) {
    const BoundaryCase cases[] = {
        {"second",
         Utc(2026, 6, 10, 12, 30, 15, 999),
         {2026, 6, 10, 14, 30, 15, 999, 3},
         {2026, 6, 10, 14, 30, 16, 0, 3}},
        {"minute",
         Utc(2026, 6, 10, 12, 30, 59, 999),
         {2026, 6, 10, 14, 30, 59, 999, 3},
         {2026, 6, 10, 14, 31, 0, 0, 3}},
        {"local day",
         Utc(2026, 1, 31, 22, 59, 59, 999),
         {2026, 1, 31, 23, 59, 59, 999, 6},
         {2026, 2, 1, 0, 0, 0, 0, 0}},
        {"year",
         Utc(2026, 12, 31, 22, 59, 59, 999),
         {2026, 12, 31, 23, 59, 59, 999, 4},
         {2027, 1, 1, 0, 0, 0, 0, 5}},
        {"daylight saving begins",
         Utc(2026, 3, 29, 0, 59, 59, 999),
         {2026, 3, 29, 1, 59, 59, 999, 0},
         {2026, 3, 29, 3, 0, 0, 0, 0}},
        {"daylight saving ends",
         Utc(2026, 10, 25, 0, 59, 59, 999),
         {2026, 10, 25, 2, 59, 59, 999, 0},
         {2026, 10, 25, 2, 0, 0, 0, 0}},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        linkwell::CLocalTimeCache cache;
        // A stamp earlier in the same second first, so the cache holds that second.
        ExpectLocal(cache.ToLocal(c.before - milliseconds(500)),
                    {c.localBefore.year, c.localBefore.month, c.localBefore.day, c.localBefore.hour,
                     c.localBefore.minute, c.localBefore.second, 499, c.localBefore.weekday});
        ExpectLocal(cache.ToLocal(c.before), c.localBefore);
        ExpectLocal(cache.ToLocal(c.before + milliseconds(1)), c.localAfter);
    }
}

TEST_F(LocalTimeCacheTest, EqualsTheUncachedConversionOverAnHourWithADaylightSavingEnd) {
    // 2026-10-25 00:30 to 01:30 UTC in 7 ms steps, then the same hour backwards (a clock
    // set back): every stamp as the C library gives it for that very moment.
    linkwell::CLocalTimeCache cache;
    const auto start = Utc(2026, 10, 25, 0, 30, 0, 3);
    const auto end = start + hours(1);
    std::size_t compared = 0;
    for (auto t = start; t < end; t += milliseconds(7), ++compared)
        ASSERT_EQ(cache.ToLocal(t), linkwell::ToLocalTime(t)) << compared;
    for (auto t = end; t > start; t -= milliseconds(7), ++compared)
        ASSERT_EQ(cache.ToLocal(t), linkwell::ToLocalTime(t)) << compared;
}

TEST_F(LocalTimeCacheTest, AsksTheCalendarOncePerSecond) {
    linkwell::CLocalTimeCache cache;
    const auto start = Utc(2026, 6, 10, 12, 0, 0, 0);
    for (int ms = 0; ms < 3000; ++ms)
        cache.ToLocal(start + milliseconds(ms));
    EXPECT_EQ(cache.Conversions(), 3u);
    cache.ToLocal(start); // back into a second seen before, but not the last one
    EXPECT_EQ(cache.Conversions(), 4u);
}

TEST_F(LocalTimeCacheTest, TimesBeforeTheEpochAreCutLikeTheUncachedConversion) {
    linkwell::CLocalTimeCache cache;
    const auto t = system_clock::time_point(milliseconds(-1500));
    EXPECT_EQ(cache.ToLocal(t), linkwell::ToLocalTime(t));
}

} // namespace
