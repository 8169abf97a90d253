/*
 * Checks that FormatIsoTime writes a local SYSTEMTIME as ISO 8601 with the offset in force on that
 * date, and that ParseIsoTime turns text with any offset or Z back into local time while refusing
 * malformed or out-of-range text. Each test starts in the zone set by UseTimeZone() in SetUp, and
 * some switch zones with POSIX TZ strings. TearDown returns to UTC0 so later tests are unaffected.
 */
#include "site/payload/IsoTime.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class IsoTimeTest : public ::testing::Test {
protected:
    void SetUp() override { site::UseTimeZone(); }
    void TearDown() override { site::UseTimeZone("UTC0"); }
};

TEST_F(IsoTimeTest, WritesLocalTimeWithTheOffsetOfThatDay) {
    EXPECT_EQ(site::FormatIsoTime(site::Time(2026, 12, 17, 1, 19, 22, 123)),
              "2026-12-17T01:19:22.123+01:00");
    EXPECT_EQ(site::FormatIsoTime(site::Time(2026, 7, 1, 12, 0, 0, 5)),
              "2026-07-01T12:00:00.005+02:00");
    // In POSIX TZ notation +3:30 means three and a half hours west of UTC, hence the -03:30
    // offset.
    site::UseTimeZone("NST+3:30");
    EXPECT_EQ(site::FormatIsoTime(site::Time(2026, 1, 2, 3, 4, 5, 6)),
              "2026-01-02T03:04:05.006-03:30");
}

TEST_F(IsoTimeTest, ReadsTheInstantIntoLocalTime) {
    struct Case {
        const char* text;
        SYSTEMTIME local;
    };
    // For example, 19:19:22.1 at -05:00 is 00:19:22.100 UTC the next day, which the +01:00
    // December zone shows as 01:19:22.100; one fractional digit counts as tenths.
    const Case cases[] = {
        {"2026-12-17T00:19:22.123Z", site::Time(2026, 12, 17, 1, 19, 22, 123)},
        {"2026-12-17T01:19:22.123+01:00", site::Time(2026, 12, 17, 1, 19, 22, 123)},
        {"2026-12-16T19:19:22.1-05:00", site::Time(2026, 12, 17, 1, 19, 22, 100)},
        {"2026-07-01T10:00:00Z", site::Time(2026, 7, 1, 12, 0, 0, 0)},
        {"2024-02-29T23:30:00.000+00:00", site::Time(2024, 3, 1, 0, 30, 0, 0)},
    };
    for (const Case& c : cases) {
        const auto parsed = site::ParseIsoTime(c.text);
        ASSERT_TRUE(parsed) << c.text;
        SYSTEMTIME expected = c.local;
        expected.wDayOfWeek = parsed->wDayOfWeek; // not compared
        EXPECT_EQ(*parsed, expected) << c.text;
    }
}

TEST_F(IsoTimeTest, RefusesAnythingElse) {
    // The "\0" case ends the C string at the NUL, so the parser sees text with no zone at all.
    for (const char* text :
         {"", "2026-12-17", "2026-12-17T00:19:22.123", "2026-12-17 00:19:22Z",
          "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z", "2026-12-17T24:00:00Z",
          "2026-12-17T00:60:00Z", "2026-12-17T00:00:00.Z", "2026-12-17T00:00:00+01",
          "2026-12-17T00:00:00+01:60", "2026-12-17T00:00:00Z ", "2026-12-17T00:00:00.1234Z",
          "+026-12-17T00:00:00Z", "2026-12-17T00:00:00\0Z", "9366-12-17T01:19:21.999+01:00",
          "1969-12-31T23:59:59Z", "0001-01-01T00:00:00Z"})
        EXPECT_FALSE(site::ParseIsoTime(text)) << text;
}

TEST_F(IsoTimeTest, AReaderInAnotherZoneGetsTheSameInstant) {
    const std::string written = site::FormatIsoTime(site::Time(2026, 12, 17, 8, 0, 0, 250));
    site::UseTimeZone("EST5EDT,M3.2.0,M11.1.0");
    // Written as 08:00:00.250+01:00, which is 07:00 UTC; US eastern standard time in December
    // shows that as 02:00 on the same day.
    const auto read = site::ParseIsoTime(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->wDay, 17);
    EXPECT_EQ(read->wHour, 2);
    EXPECT_EQ(read->wMilliseconds, 250);
}

} // namespace
