/*
 * Checks the text that CTimeText appends for a SYSTEMTIME: a clock with and without milliseconds,
 * a day-first date with a two- or four-digit year, and a year-first date. Each form is compared
 * against a table of times covering zero, single-digit, two-digit and maximal fields.
 */
#include "monitor/TimeText.h"

#include "support/DrivenClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using monitor::CTimeText;
using monitortest::Time;

// Holds one time with the expected text of each form; `what` goes into SCOPED_TRACE so that a
// failing expectation names its row.
struct TimeTextCase {
    const char* what;
    SYSTEMTIME time;
    const char* clock;
    const char* clockMs;
    const char* dateShortYear;
    const char* dateLongYear;
    const char* yearFirst;
};

TEST(TimeTextTest, EveryTextOfATime) {
    const TimeTextCase cases[] = {
        {"midnight", Time(2027, 1, 1, 0, 0, 0, 0), "00:00:00", "00:00:00.000", "01.01.2027",
         "01.01.2027", "2027.01.01"},
        {"single-digit fields", Time(2026, 3, 4, 5, 6, 7, 8), "05:06:07", "05:06:07.008",
         "04.03.2026", "04.03.2026", "2026.03.04"},
        {"two-digit milliseconds", Time(2026, 12, 17, 9, 5, 7, 42), "09:05:07", "09:05:07.042",
         "17.12.2026", "17.12.2026", "2026.12.17"},
        {"last millisecond of a year", Time(2026, 12, 31, 23, 59, 59, 999), "23:59:59",
         "23:59:59.999", "31.12.2026", "31.12.2026", "2026.12.31"},
        {"small year is padded, not cut", Time(7, 10, 11, 12, 13, 14, 100), "12:13:14",
         "12:13:14.100", "11.10.07", "11.10.0007", "0007.10.11"},
    };
    for (const TimeTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        CTimeText::AppendClock(text, c.time);
        EXPECT_EQ(text, c.clock);
        // Each call appends to what the string already holds, so the string is emptied before the
        // next form.
        text.clear();
        CTimeText::AppendClockMs(text, c.time, '.');
        EXPECT_EQ(text, c.clockMs);
        text.clear();
        // The year width is a minimum, not a cut: 2027 stays "2027" with width 2, while year 7
        // becomes "07" with 2 and "0007" with 4.
        CTimeText::AppendDayFirstDate(text, c.time, 2);
        EXPECT_EQ(text, c.dateShortYear);
        text.clear();
        CTimeText::AppendDayFirstDate(text, c.time, 4);
        EXPECT_EQ(text, c.dateLongYear);
        text.clear();
        CTimeText::AppendYearFirstDate(text, c.time);
        EXPECT_EQ(text, c.yearFirst);
    }
}

// The string already holds "at ", and the third argument replaces the '.' before the milliseconds,
// here with ','.
TEST(TimeTextTest, AppendsAfterWhatIsThereWithTheSeparatorGiven) {
    std::string text = "at ";
    CTimeText::AppendClockMs(text, Time(2026, 6, 1, 8, 30, 0, 5), ',');
    EXPECT_EQ(text, "at 08:30:00,005");
}

} // namespace
