/*
 * Tests for the receiving schedule, which checks a chosen date and minute against a driven clock,
 * arms a delay for it and then waits for it in short steps. Each test reads the clock through
 * `m_clock.now`, and several tests set it to move time. The first tests rely on the starting time
 * the cases imply: 10.03.2026 at 14:30:25.400. `Check` gives a verdict that is either refused,
 * with a reason text, or accepted, with a delay and a moment. `Arm` takes a verdict. `NextWaitMs`,
 * `TakeDue` and `Cancel` then follow the armed moment.
 */
#include "monitor/ReceivingSchedule.h"

#include "support/DrivenClock.h"

#include <gtest/gtest.h>

#include <string>

using monitor::CReceivingSchedule;

namespace {

using monitortest::DrivenClock;
using monitortest::Time;

// Builds a choice as the date braces followed by hour and minute. A choice carries no seconds; the
// schedule adds them from the clock.
CReceivingSchedule::SChoice Choice(int year, int month, int day, int hour, int minute) {
    return {{year, month, day}, hour, minute};
}

class ReceivingScheduleTest : public ::testing::Test {
protected:
    DrivenClock m_clock;
    // Declared after `m_clock` so that the clock exists when the schedule is given a reference to
    // it.
    CReceivingSchedule m_schedule{m_clock};
};

TEST_F(ReceivingScheduleTest, RefusesMomentsInThePastAndBeyondTwentyDays) {
    struct Case {
        const char* what;
        CReceivingSchedule::SChoice choice;
        std::string refusal;
    };
    // The current minute counts as past. Day counts in the refusal are whole days: 20 days and one
    // minute reports 20, not 21.
    const Case cases[] = {
        {"a minute that has passed today", Choice(2026, 3, 10, 14, 29),
         CReceivingSchedule::TEXT_IN_PAST},
        {"the current minute", Choice(2026, 3, 10, 14, 30), CReceivingSchedule::TEXT_IN_PAST},
        {"yesterday, later hour", Choice(2026, 3, 9, 23, 0), CReceivingSchedule::TEXT_IN_PAST},
        {"21 days ahead", Choice(2026, 3, 31, 14, 30),
         "The maximum time difference can be 20 days! Current selection is 21 days."},
        {"20 days and a minute", Choice(2026, 3, 30, 14, 31),
         "The maximum time difference can be 20 days! Current selection is 20 days."},
    };
    for (const Case& c : cases) {
        const auto verdict = m_schedule.Check(c.choice);
        EXPECT_FALSE(verdict.accepted) << c.what;
        EXPECT_EQ(verdict.refusal, c.refusal) << c.what;
    }
    // Checking alone arms nothing, whatever the verdict.
    EXPECT_FALSE(m_schedule.IsPending());
}

TEST_F(ReceivingScheduleTest, AcceptsUpToTwentyDaysWithTheCurrentSecond) {
    struct Case {
        const char* what;
        CReceivingSchedule::SChoice choice;
        std::int64_t delayMs;
    };
    // Exactly 20 days from now equals `MAX_DELAY_MS`, so that constant is 20 days. From 14:30:25
    // to 00:00:25 the next day is 9 h 30 min.
    const Case cases[] = {
        // 14:31:25 from 14:30:25.400: whole seconds, the milliseconds of now do not count.
        {"the next minute", Choice(2026, 3, 10, 14, 31), 60'000},
        {"exactly 20 days", Choice(2026, 3, 30, 14, 30), CReceivingSchedule::MAX_DELAY_MS},
        {"tomorrow early", Choice(2026, 3, 11, 0, 0), (9 * 3600 + 30 * 60) * 1000LL},
    };
    for (const Case& c : cases) {
        const auto verdict = m_schedule.Check(c.choice);
        ASSERT_TRUE(verdict.accepted) << c.what << ": " << verdict.refusal;
        EXPECT_EQ(verdict.delayMs, c.delayMs) << c.what;
        EXPECT_EQ(verdict.moment.wSecond, 25) << c.what;
    }
}

TEST_F(ReceivingScheduleTest, LateDecemberToEarlyJanuaryIsAFewDays) {
    m_clock.now = Time(2026, 12, 30, 22, 0, 10);
    // The last selectable day is the same day one month later, here across a year boundary.
    EXPECT_EQ(m_schedule.LastDay(), (CReceivingSchedule::SDate{2027, 1, 30}));
    const auto verdict = m_schedule.Check(Choice(2027, 1, 2, 8, 0));
    ASSERT_TRUE(verdict.accepted) << verdict.refusal;
    // From 30.12 22:00:10 to 02.01 08:00:10 is 2 days and 10 hours. The 10 seconds of now carry
    // into the moment, as the status text shows.
    EXPECT_EQ(verdict.delayMs, (2 * 24 + 10) * 3600'000LL);
    m_schedule.Arm(verdict);
    EXPECT_EQ(m_schedule.StatusText(), "02.01.2027 - 08:00:10");
}

TEST_F(ReceivingScheduleTest, CalendarRunsFromTodayToTheSameDayNextMonth) {
    struct Case {
        SYSTEMTIME now;
        CReceivingSchedule::SDate last;
    };
    // The day of the month is clamped to the length of the next month. 2028 is a leap year, so 31
    // January leads to 29 February.
    const Case cases[] = {
        {Time(2026, 3, 10, 8, 0, 0), {2026, 4, 10}},
        {Time(2026, 1, 31, 8, 0, 0), {2026, 2, 28}}, // a shorter month ends the range
        {Time(2028, 1, 31, 8, 0, 0), {2028, 2, 29}},
        {Time(2026, 12, 15, 8, 0, 0), {2027, 1, 15}},
    };
    for (const Case& c : cases) {
        m_clock.now = c.now;
        EXPECT_EQ(m_schedule.FirstDay(),
                  (CReceivingSchedule::SDate{c.now.wYear, c.now.wMonth, c.now.wDay}));
        EXPECT_EQ(m_schedule.LastDay(), c.last);
    }
}

TEST_F(ReceivingScheduleTest, DialogStartsAtNowOnceThenAtTheLastMoment) {
    // The first call takes the clock's time and keeps it. A later call returns the same value even
    // after the clock has moved.
    EXPECT_EQ(m_schedule.DialogStart(), m_clock.now);
    const SYSTEMTIME first = m_clock.now;
    m_clock.now = Time(2026, 3, 11, 9, 0, 0);
    EXPECT_EQ(m_schedule.DialogStart(), first);
    const auto verdict = m_schedule.Check(Choice(2026, 3, 12, 7, 15));
    m_schedule.Arm(verdict);
    m_schedule.Cancel();
    // After an armed moment is cancelled, the dialog opens at that moment while the status shows
    // an all-zero time.
    EXPECT_EQ(m_schedule.DialogStart(), verdict.moment);
    EXPECT_EQ(m_schedule.StatusText(), "00.00.0000 - 00:00:00");
}

// A delay of 20 days is waited for in steps a timer can take; each step asks the clock
// again, so a clock that jumps moves the moment with it.
TEST_F(ReceivingScheduleTest, WaitsInShortStepsAndFollowsTheClock) {
    m_schedule.Arm(m_schedule.Check(Choice(2026, 3, 30, 14, 30)));
    ASSERT_TRUE(m_schedule.IsPending());
    EXPECT_EQ(m_schedule.Delay(), CReceivingSchedule::MAX_DELAY_MS);
    // 20 days is longer than `RECHECK_MS`, so the first wait is capped at that step.
    EXPECT_EQ(m_schedule.NextWaitMs(), CReceivingSchedule::RECHECK_MS);
    EXPECT_FALSE(m_schedule.TakeDue());

    // The clock is set forward to 20 s before the moment (the deadline keeps the
    // milliseconds of the moment the timer was set).
    m_clock.now = Time(2026, 3, 30, 14, 30, 5, 400);
    // 14:30:05.400 to the deadline 14:30:25.400 is 20 000 ms. That is below `RECHECK_MS`, so the
    // full remainder is returned.
    EXPECT_EQ(m_schedule.NextWaitMs(), 20'000);
    EXPECT_FALSE(m_schedule.TakeDue());
    // Set back by an hour: the wait is long again.
    m_clock.now = Time(2026, 3, 30, 13, 30, 25, 400);
    EXPECT_EQ(m_schedule.NextWaitMs(), CReceivingSchedule::RECHECK_MS);
    EXPECT_FALSE(m_schedule.TakeDue());

    m_clock.now = Time(2026, 3, 30, 14, 30, 25, 400);
    EXPECT_EQ(m_schedule.NextWaitMs(), 0);
    // At the deadline the wait is 0, and `TakeDue` reports the moment once and clears the pending
    // state.
    EXPECT_TRUE(m_schedule.TakeDue());
    EXPECT_FALSE(m_schedule.IsPending());
    EXPECT_FALSE(m_schedule.TakeDue()); // once
}

TEST_F(ReceivingScheduleTest, RefusedVerdictArmsNothing) {
    // 14:00 on the starting day has passed, so the verdict is refused. With nothing pending,
    // `NextWaitMs` is 0.
    m_schedule.Arm(m_schedule.Check(Choice(2026, 3, 10, 14, 0)));
    EXPECT_FALSE(m_schedule.IsPending());
    EXPECT_EQ(m_schedule.NextWaitMs(), 0);
}

} // namespace
