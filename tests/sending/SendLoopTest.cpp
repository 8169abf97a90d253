/*
 * Drives the two send loops by hand, with no real timers. CSendLoop counts ticks for repeated
 * sending. CPushbuttonLoop alternates press and release steps and names the timer and interval to
 * arm next. Each test calls Start, then Tick repeatedly, and reads Remaining, Running or Counted.
 * The static period checks are tested apart from any running loop.
 */
#include "sending/SendLoop.h"
#include "sending/PushbuttonLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace sending;

namespace {

TEST(SendLoop, ACountedLoopSendsExactlyItsNumberThenStops) {
    CSendLoop loop;
    loop.Start(3);
    EXPECT_TRUE(loop.Counted());
    // Start(3) gives three Send ticks with Remaining at 2, 1 and 0. The fourth tick returns Stop
    // and clears Running, and every tick after that still returns Stop.
    for (std::int64_t left : {2, 1, 0}) {
        EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Send);
        EXPECT_EQ(loop.Remaining(), left);
    }
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Stop);
    EXPECT_FALSE(loop.Running());
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Stop);
}

TEST(SendLoop, NumberZeroRunsUntilStopped) {
    CSendLoop loop;
    // A count of zero makes the loop uncounted: 10000 ticks all send until Stop is called.
    loop.Start(0);
    EXPECT_FALSE(loop.Counted());
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(loop.Tick(), CSendLoop::ETick::Send);
    loop.Stop();
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Stop);
}

TEST(SendLoop, RestartingCountsAgain) {
    CSendLoop loop;
    loop.Start(1);
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Send);
    // Start on a loop that has already ticked replaces its count, so Start(2) yields two more
    // sends.
    loop.Start(2);
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Send);
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Send);
    EXPECT_EQ(loop.Tick(), CSendLoop::ETick::Stop);
}

TEST(SendLoop, PeriodRules) {
    // Command periods must be at least 100 ms.
    EXPECT_FALSE(CSendLoop::CommandPeriodAccepted(99));
    EXPECT_FALSE(CSendLoop::CommandPeriodAccepted(0));
    EXPECT_FALSE(CSendLoop::CommandPeriodAccepted(-5));
    EXPECT_TRUE(CSendLoop::CommandPeriodAccepted(100));
    EXPECT_TRUE(CSendLoop::CommandPeriodAccepted(99999999)); // no upper limit

    struct SCase {
        std::uint32_t minutes;
        std::uint32_t ms;
        bool accepted;
    };
    // Sensor periods combine minutes and milliseconds and must lie from 1 ms to 30 minutes. 30 min
    // 0 ms is 1800000 ms and passes, while 30 min 1 ms fails. 29 min 59999 ms is 1799999 ms and
    // passes. The largest uint32 minute count must be refused too, so the combination cannot wrap
    // round into range.
    for (const SCase& c : {SCase{0, 0, false}, SCase{30, 0, true}, SCase{30, 1, false},
                           SCase{0, 1, true}, SCase{29, 59999, true}, SCase{0, 1800001, false},
                           SCase{std::numeric_limits<std::uint32_t>::max(), 0, false}}) {
        EXPECT_EQ(CSendLoop::SensorPeriodAccepted(CSendLoop::SensorPeriod(c.minutes, c.ms)),
                  c.accepted)
            << c.minutes << " min " << c.ms << " ms";
    }
}

TEST(PushbuttonLoop, PressesAndReleasesByTurnsAndCountsBoth) {
    CPushbuttonLoop loop;
    // Released at the start: the first step is a press after "Time before push".
    auto timer = loop.Start(false, 500, 1000, 4);
    EXPECT_EQ(timer.id, CPushbuttonLoop::kTimerPush);
    EXPECT_EQ(timer.intervalMs, 500u);

    const bool expectedPress[] = {true, false, true, false};
    // Each press arms kTimerRelease with the 1000 ms release time, and each release arms
    // kTimerPush with the 500 ms push time. The count of 4 covers two presses and two releases,
    // since Remaining is 0 after them.
    for (bool press : expectedPress) {
        const auto step = loop.Tick(timer.id);
        ASSERT_FALSE(step.stop);
        EXPECT_EQ(step.press, press);
        EXPECT_EQ(step.next.id,
                  press ? CPushbuttonLoop::kTimerRelease : CPushbuttonLoop::kTimerPush);
        EXPECT_EQ(step.next.intervalMs, press ? 1000u : 500u);
        timer = step.next;
    }
    EXPECT_EQ(loop.Remaining(), 0);
    // The fifth tick stops the loop.
    EXPECT_TRUE(loop.Tick(timer.id).stop);
    EXPECT_FALSE(loop.Running());
}

TEST(PushbuttonLoop, AHeldButtonIsReleasedFirst) {
    CPushbuttonLoop loop;
    // Starting with the button held arms the release timer first, using the release time. A count
    // of 0 leaves the loop uncounted.
    const auto timer = loop.Start(true, 500, 1000, 0);
    EXPECT_EQ(timer.id, CPushbuttonLoop::kTimerRelease);
    EXPECT_EQ(timer.intervalMs, 1000u);
    EXPECT_FALSE(loop.Tick(timer.id).press);
    EXPECT_FALSE(loop.Counted());
}

TEST(PushbuttonLoop, BothTimesMustBeAtLeast100Ms) {
    // Both times need at least 100 ms, with no upper limit up to the largest unsigned 32-bit
    // value.
    EXPECT_TRUE(CPushbuttonLoop::Accepts(100, 100));
    EXPECT_FALSE(CPushbuttonLoop::Accepts(1000, 99));
    EXPECT_FALSE(CPushbuttonLoop::Accepts(99, 1000));
    EXPECT_TRUE(CPushbuttonLoop::Accepts(4294967295u, 4294967295u));
}

} // namespace
