/*
 * Tests TrafficSchedule on a virtual clock. restart sets the start, nextDue gives the time the
 * next frame is due, take hands that frame out, and sent reports when it was written; the next due
 * time counts from that report. play keeps this order for every frame. The tests check how senders
 * interleave, how a schedule far behind recovers, how replay delays add up, that a looping replay
 * starts over, and that equal options and seed give equal traffic.
 */
#include "modulesim/TrafficSchedule.h"

#include "PcPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace modulesim;
using namespace std::chrono_literals;
using Clock = TrafficSchedule::Clock;

namespace {

struct Sent {
    DWORD id;
    std::chrono::milliseconds at; // after the restart
    std::vector<BYTE> bytes;
};

// Runs the schedule on a virtual clock, each frame written exactly when due.
std::vector<Sent> play(TrafficSchedule& schedule, std::chrono::milliseconds span) {
    // The clock's zero time point is the start. A frame due exactly at the end of the span is
    // still played, and reporting each frame sent at its due time means writes take no time.
    const Clock::time_point t0{};
    schedule.restart(t0);
    std::vector<Sent> sent;
    while (schedule.nextDue() <= t0 + span) {
        const Clock::time_point due = schedule.nextDue();
        TrafficSchedule::Frame f = schedule.take();
        sent.push_back(
            {f.senderId, std::chrono::duration_cast<std::chrono::milliseconds>(due - t0), f.bytes});
        schedule.sent(due);
    }
    return sent;
}

std::vector<std::chrono::milliseconds> timesOf(const std::vector<Sent>& sent, DWORD id) {
    std::vector<std::chrono::milliseconds> times;
    for (const Sent& s : sent)
        if (s.id == id)
            times.push_back(s.at);
    return times;
}

TEST(TrafficSchedule, SendersKeepTheirRhythmsSideBySide) {
    SimulatorOptions o;
    o.senders = {{SenderKind::Pushbutton, 1, 1000, 0}, {SenderKind::Contact, 2, 500, 0}};
    TrafficSchedule schedule(o, {});
    const auto sent = play(schedule, 3000ms);
    // The pushbutton sends a press and its release 200 ms apart every 1000 ms; the contact starts
    // 100 ms after the first sender and then keeps its 500 ms period.
    EXPECT_THAT(timesOf(sent, 1),
                testing::ElementsAre(0ms, 200ms, 1000ms, 1200ms, 2000ms, 2200ms, 3000ms));
    EXPECT_THAT(timesOf(sent, 2),
                testing::ElementsAre(100ms, 600ms, 1100ms, 1600ms, 2100ms, 2600ms));
    for (const Sent& s : sent)
        EXPECT_TRUE(testutil::checksumRight(s.bytes));
}

TEST(TrafficSchedule, ScheduleFarBehindStartsAfreshInsteadOfRushing) {
    SimulatorOptions o;
    o.senders = {{SenderKind::Contact, 1, 100, 0}};
    TrafficSchedule schedule(o, {});
    const Clock::time_point t0{};
    schedule.restart(t0);
    schedule.take();
    // Reported five seconds late, the next frame is due at once at 5 s, instead of fifty frames
    // piling up at 100 ms spacing; the period then counts again from there.
    schedule.sent(t0 + 5s); // the port took nothing for five seconds
    EXPECT_EQ(schedule.nextDue(), t0 + 5s);
    schedule.take();
    schedule.sent(t0 + 5s);
    EXPECT_EQ(schedule.nextDue(), t0 + 5s + 100ms);
}

TEST(TrafficSchedule, ReplayDelaysCountFromTheLineBefore) {
    SimulatorOptions o;
    o.mode = ModuleMode::Replay;
    const std::vector<ReplayEntry> lines = {{0ms, {0x01}, 1}, {50ms, {0x02}, 2}, {20ms, {0x03}, 3}};
    TrafficSchedule schedule(o, lines);
    const Clock::time_point t0{};
    schedule.restart(t0);
    // Each delay counts from the previous write: 0, then 0 + 5 ms write + 50 = 55, then 55 + 5 +
    // 20 = 80.
    const std::chrono::milliseconds expectedDue[] = {0ms, 55ms, 80ms};
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_FALSE(schedule.replayFinished());
        const Clock::time_point due = schedule.nextDue();
        EXPECT_EQ(due, t0 + expectedDue[i]);
        EXPECT_EQ(schedule.take().bytes, lines[i].bytes);
        schedule.sent(due + 5ms); // each write takes 5 ms
    }
    EXPECT_TRUE(schedule.replayFinished());
    // A finished replay is never due, which also ends a loop such as play.
    EXPECT_EQ(schedule.nextDue(), Clock::time_point::max());

    // A new connection plays it again.
    schedule.restart(t0 + 1s);
    EXPECT_FALSE(schedule.replayFinished());
    EXPECT_EQ(schedule.nextDue(), t0 + 1s);
}

TEST(TrafficSchedule, LoopingReplayStartsOverWithTheFirstDelay) {
    SimulatorOptions o;
    o.mode = ModuleMode::Replay;
    o.replayLoop = true;
    TrafficSchedule schedule(o, {{10ms, {0x01}, 1}, {30ms, {0x02}, 2}});
    const auto sent = play(schedule, 200ms);
    std::vector<std::chrono::milliseconds> times;
    for (const Sent& s : sent)
        times.push_back(s.at);
    // The first delay of 10 ms comes again after the last line: 10, then 10 + 30 = 40, then 40 +
    // 10 = 50, and so on up to 200 ms, which is still included.
    EXPECT_THAT(times, testing::ElementsAre(10ms, 40ms, 50ms, 80ms, 90ms, 120ms, 130ms, 160ms,
                                            170ms, 200ms));
    EXPECT_FALSE(schedule.replayFinished());
}

TEST(TrafficSchedule, SameSeedSameTraffic) {
    SimulatorOptions o;
    o.senders = {{SenderKind::Temperature, 1, 100, 50}, {SenderKind::Repeated, 2, 200, 100}};
    o.checksumErrorRate = 0.2;
    o.framingErrorRate = 0.1;
    o.mode = ModuleMode::ReceiverWithSubtelegrams;
    o.seed = 11;
    TrafficSchedule a(o, {});
    TrafficSchedule b(o, {});
    const auto first = play(a, 5000ms);
    const auto second = play(b, 5000ms);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].at, second[i].at);
        EXPECT_EQ(first[i].bytes, second[i].bytes);
    }
}

} // namespace
