/*
 * Checks a reopen schedule against a clock the test moves by hand. The schedule reads ticks
 * through the CWaitClock it is given. After Start, WaitBeforeTry gives the milliseconds left
 * before the next try, with 0 meaning a try is due, and each call to Failed pushes the next try
 * one pause further.
 */
#include "ReopenSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A tick counter the test moves by hand.
class ManualClock : public CWaitClock {
public:
    explicit ManualClock(DWORD start) : m_now(start) {}
    DWORD GetTickCount() override { return m_now; }
    // Sleep only advances the counter, so the tests need no real waiting, and DWORD addition wraps
    // the way a real tick count does.
    void Sleep(DWORD milliseconds) override { m_now += milliseconds; }

private:
    DWORD m_now;
};

// Drives the schedule for `span` ms in 10 ms steps, trying whenever a try is due and
// letting every try fail; returns the moments of the tries relative to the loss.
std::vector<DWORD> TryMoments(DWORD start, DWORD span) {
    auto clock = std::make_shared<ManualClock>(start);
    CReopenSchedule schedule(clock);
    schedule.Start();
    std::vector<DWORD> tries;
    for (DWORD t = 0; t <= span; t += 10) {
        // A try is recorded at the first 10 ms step where the wait has reached 0, so every
        // recorded moment is a multiple of 10.
        if (schedule.WaitBeforeTry() == 0) {
            tries.push_back(t);
            schedule.Failed();
        }
        clock->Sleep(10);
    }
    return tries;
}

TEST(ReopenScheduleTest, PausesDoubleUpToTheCap) {
    // The pauses are 1000, 2000 and 4000 ms, then capped at 5000: 1000, then 1000+2000=3000, then
    // 3000+4000=7000, then 7000+5000=12000, and so on.
    EXPECT_EQ(TryMoments(0, 30000),
              (std::vector<DWORD>{1000, 3000, 7000, 12000, 17000, 22000, 27000}));
}

TEST(ReopenScheduleTest, TickCounterWrapChangesNothing) {
    // Starting 2500 ms before the DWORD tick counter wraps puts the wrap between the first try and
    // the second.
    EXPECT_EQ(TryMoments(0xFFFFFFFFu - 2500, 12000), TryMoments(0, 12000));
}

TEST(ReopenScheduleTest, NeverMoreThanOneTryASecond) {
    const std::vector<DWORD> tries = TryMoments(0, 600000);
    ASSERT_GT(tries.size(), 100u);
    EXPECT_GE(tries.front(), CReopenSchedule::FIRST_PAUSE_MS);
    for (std::size_t i = 1; i < tries.size(); ++i)
        EXPECT_GE(tries[i] - tries[i - 1], 1000u);
}

TEST(ReopenScheduleTest, WaitCountsDownAndAStartAfterAStopBeginsAfresh) {
    auto clock = std::make_shared<ManualClock>(500);
    CReopenSchedule schedule(clock);
    EXPECT_FALSE(schedule.IsActive());
    EXPECT_EQ(schedule.WaitBeforeTry(), 0u);
    schedule.Start();
    EXPECT_EQ(schedule.WaitBeforeTry(), 1000u);
    clock->Sleep(400);
    EXPECT_EQ(schedule.WaitBeforeTry(), 600u);
    clock->Sleep(600);
    schedule.Failed();
    schedule.Failed();
    // Two failures double the first pause twice: 1000, 2000, 4000.
    EXPECT_EQ(schedule.Pause(), 4000u);
    EXPECT_EQ(schedule.FailedTries(), 2u);
    schedule.Stop();
    EXPECT_FALSE(schedule.IsActive());
    schedule.Start();
    EXPECT_EQ(schedule.WaitBeforeTry(), 1000u);
    EXPECT_EQ(schedule.FailedTries(), 0u);
}

} // namespace
