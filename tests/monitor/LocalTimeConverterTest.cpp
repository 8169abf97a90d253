#include "monitor/LocalTimeConverter.h"
#include "MonitorFakes.h"
#include "monitor/SystemClock.h"

#include <gtest/gtest.h>

#include <ctime>

using monitor::CLocalTimeConverter;
using monitortest::At;

namespace {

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

TEST(LocalTimeConverter, AgreesWithTheCalendarConversionAcrossHoursAndDays) {
    CLocalTimeConverter converter;
    // Back and forth over hour and day borders, so the kept hour is replaced often.
    for (int ms : {0, 1, 999, 59999, 2000000, -3600000, 50000000, 1, 86400000, 86399999}) {
        const SYSTEMTIME t = At(ms);
        EXPECT_EQ(converter.ToMs(t), Direct(t)) << ms;
    }
    EXPECT_EQ(converter.DifferenceMs(At(500), At(3601500)), 3601000);
    EXPECT_EQ(converter.DifferenceMs(At(3601500), At(500)), -3601000);
}

TEST(LocalTimeConverter, EmptyTimeDoesNotFail) {
    CLocalTimeConverter converter;
    const SYSTEMTIME zero{};
    EXPECT_EQ(converter.ToMs(zero), Direct(zero));
}

} // namespace

namespace {

TEST(SystemClock, GivesTheLocalTimeOfTheMachine) {
    monitor::CSystemClock clock;
    CLocalTimeConverter converter;
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
    const std::int64_t now = converter.ToMs(clock.Now());
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr)) * 1000 + 1000;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

} // namespace
