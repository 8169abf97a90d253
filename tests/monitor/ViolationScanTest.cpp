/*
 * Tests the time-limit scan of CProductStatistics with a FakeClock and a CViolationHandler over
 * FakeActions. Update feeds telegrams, and SetTimeLimit sets a limit for one sender.
 * ScanViolations counts each limited entry whose silence exceeds its limit; for each one it logs
 * through the handler and queues a copy of the entry, which PopViolation drains. The tests cover
 * counting per limit, restarts, the exact boundary, changed and cleared limits, queue order and
 * contents, and clock reads. A randomized history is also compared against a plain walk over all
 * entries.
 */
#include "monitor/ProductStatistics.h"
#include "monitor/ViolationHandler.h"
#include "support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

using monitor::CProductStatistics;
using monitor::CViolationHandler;
using monitor::StatEntry;
using monitortest::FakeActions;
using monitortest::FakeClock;
using monitortest::Radio;

namespace {

class ViolationScanTest : public testing::Test {
protected:
    FakeClock clock;
    FakeActions actions;
    // addLog is on, so each counted violation adds one line to actions.logLines.
    CViolationHandler handler{actions, [] {
                                  monitor::ViolationSettings s;
                                  s.addLog = true;
                                  return s;
                              }()};
    CProductStatistics stats{clock, &handler};

    // Feeds one telegram from sender `id` with choice 7 and the given status, received `atMs`
    // after the base time.
    void Feed(DWORD id, int atMs, BYTE status = 0) {
        stats.Update(Radio(id, 7, status, 0, atMs), false);
    }

    // Scans every 100 ms from `fromMs` up to and including `toMs`; returns the violations.
    int ScanEvery100ms(int fromMs, int toMs) {
        int counted = 0;
        for (int ms = fromMs; ms <= toMs; ms += 100) {
            clock.Set(ms);
            counted += stats.ScanViolations();
        }
        return counted;
    }

    // Pops records until PopViolation returns false; SetTimeLimit also queues a record, so the
    // tests drain the queue before they inspect scan records.
    std::vector<StatEntry> DrainQueue() {
        std::vector<StatEntry> out;
        StatEntry e;
        while (stats.PopViolation(e))
            out.push_back(e);
        return out;
    }
};

// With limit 1000 and a telegram at 0, the first scan over the limit is at 1100. Each count
// restarts the wait from the scan time, so the next counts fall at 2200 and 3300, and the scans at
// 3400 and 3500 stay within the limit. m_elapsedSinceLast accumulates (1100, 2200, 3300) while
// m_prevTime keeps the reception time.
TEST_F(ViolationScanTest, SilentSenderIsCountedOncePerLimit) {
    Feed(0x12AB, 0);
    ASSERT_EQ(stats.SetTimeLimit(7, 0x12AB, 0, 1000), 0);
    DrainQueue();

    EXPECT_EQ(ScanEvery100ms(100, 3500), 3);
    const StatEntry& e = stats.Entries()[0];
    EXPECT_EQ(e.m_violationCount, 3);
    EXPECT_EQ(e.m_lastTime, monitortest::At(3300));
    EXPECT_EQ(e.m_prevTime, monitortest::At(0)) << "the reception time stays";
    EXPECT_EQ(e.m_elapsedSinceLast, 3300);

    ASSERT_EQ(actions.logLines.size(), 3u);
    EXPECT_EQ(actions.logLines[2],
              "****** TViolation at : 09:45:30, 300 ID:0x12ab, CHOICE:7, STATUS:0x0, "
              "TLIMIT:1000[ms], Time ellapsed since last telegram: 3300 [ms] ******\n");

    const auto queued = DrainQueue();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].m_violationCount, 1);
    EXPECT_EQ(queued[0].m_elapsedSinceLast, 1100);
    EXPECT_EQ(queued[2].m_violationCount, 3);
}

// After the violation at 1100, a telegram at 1250 resets the elapsed time to 0. Scans up to 2200
// are at most 950 ms after it, and 2300 is 1050 ms after it, so it counts. The telegram does not
// reset the count, which reaches 2.
TEST_F(ViolationScanTest, TelegramInTimeRestartsTheWait) {
    Feed(0x1, 0);
    stats.SetTimeLimit(7, 0x1, 0, 1000);
    EXPECT_EQ(ScanEvery100ms(100, 1200), 1);
    Feed(0x1, 1250);
    EXPECT_EQ(stats.Entries()[0].m_elapsedSinceLast, 0);
    EXPECT_EQ(ScanEvery100ms(1300, 2200), 0);
    EXPECT_EQ(ScanEvery100ms(2300, 2300), 1);
    EXPECT_EQ(stats.Entries()[0].m_violationCount, 2);
}

// Setting 1000 and then 0 removes the entry from the limited set, so nothing is counted
// afterwards.
TEST_F(ViolationScanTest, EntryWithoutLimitNeverCounts) {
    Feed(0x1, 0);
    EXPECT_EQ(ScanEvery100ms(100, 5000), 0);
    EXPECT_EQ(stats.Entries()[0].m_violationCount, 0);
    stats.SetTimeLimit(7, 0x1, 0, 1000);
    stats.SetTimeLimit(7, 0x1, 0, 0);
    EXPECT_EQ(stats.LimitedEntryCount(), 0);
    EXPECT_EQ(ScanEvery100ms(5100, 9000), 0);
}

// A clock reading before the last telegram gives a negative elapsed time, which counts nothing.
TEST_F(ViolationScanTest, ClockBeforeTheLastTelegramCountsNothing) {
    Feed(0x1, 10000);
    stats.SetTimeLimit(7, 0x1, 0, 1000);
    clock.Set(0);
    EXPECT_EQ(stats.ScanViolations(), 0);
}

// The comparison is strict: 1000 ms against a limit of 1000 is not a violation, while 1001 is.
TEST_F(ViolationScanTest, ElapsedTimeExactlyAtTheLimitIsNoViolation) {
    Feed(0x1, 0);
    stats.SetTimeLimit(7, 0x1, 0, 1000);
    clock.Set(1000);
    EXPECT_EQ(stats.ScanViolations(), 0);
    clock.Set(1001);
    EXPECT_EQ(stats.ScanViolations(), 1);
}

// The second limit replaces the first deadline instead of adding another one: the first count
// comes at 5100, not at 1100.
TEST_F(ViolationScanTest, ChangedLimitReplacesTheOldDeadline) {
    Feed(0x1, 0);
    stats.SetTimeLimit(7, 0x1, 0, 1000);
    stats.SetTimeLimit(7, 0x1, 0, 5000);
    EXPECT_EQ(stats.LimitedEntryCount(), 1);
    EXPECT_EQ(ScanEvery100ms(100, 5000), 0);
    EXPECT_EQ(ScanEvery100ms(5100, 5100), 1);
}

// The list order follows first reception (A, B, C). The limits were set in the order C, A, B, and
// the deadlines fall at 300, 800 and 900. All three are past due at 2000, and the queue follows
// the list.
TEST_F(ViolationScanTest, ViolationsAreQueuedInListOrder) {
    Feed(0xA, 500);
    Feed(0xB, 0);
    Feed(0xC, 200);
    stats.SetTimeLimit(7, 0xC, 0, 100);
    stats.SetTimeLimit(7, 0xA, 0, 300);
    stats.SetTimeLimit(7, 0xB, 0, 900);
    DrainQueue();
    clock.Set(2000);
    EXPECT_EQ(stats.ScanViolations(), 3);
    const auto queued = DrainQueue();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].m_id, 0xAu);
    EXPECT_EQ(queued[1].m_id, 0xBu);
    EXPECT_EQ(queued[2].m_id, 0xCu);
}

TEST_F(ViolationScanTest, SetTimeLimitQueuesTheEntryOnceAndResetsItsCount) {
    Feed(0x1, 0);
    Feed(0x2, 0);
    stats.SetTimeLimit(7, 0x1, 0, 100);
    stats.SetTimeLimit(7, 0x2, 0, 100);
    EXPECT_EQ(stats.LimitedEntryCount(), 2);
    // Each sender is counted at 200 and at 400. At 300 only 100 ms have passed since the count at
    // 200, which is not over the limit. That gives 4 counts, plus the 2 queued records from
    // SetTimeLimit, for 6.
    EXPECT_EQ(ScanEvery100ms(200, 400), 4);
    EXPECT_EQ(stats.QueuedViolations(), 6u);

    ASSERT_EQ(stats.SetTimeLimit(7, 0x1, 0, 2000), 0);
    const auto queued = DrainQueue();
    // Entry 2's records stay in order; entry 1's are replaced by one record at the end.
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0].m_id, 0x2u);
    EXPECT_EQ(queued[0].m_violationCount, 0);
    EXPECT_EQ(queued[1].m_violationCount, 1);
    EXPECT_EQ(queued[2].m_violationCount, 2);
    EXPECT_EQ(queued[3].m_id, 0x1u);
    EXPECT_EQ(queued[3].m_violationCount, 0);
    EXPECT_EQ(queued[3].m_timeLimit, 2000);

    // An unknown sender returns -1 and queues nothing.
    EXPECT_EQ(stats.SetTimeLimit(7, 0x3, 0, 100), -1);
    EXPECT_EQ(stats.QueuedViolations(), 0u);
}

// With no limited entry, the scan returns without reading the clock, however many entries exist.
TEST_F(ViolationScanTest, ScanWithoutLimitedEntriesDoesNotReadTheClock) {
    for (int i = 0; i < 100; ++i)
        Feed(static_cast<DWORD>(i), i);
    const int before = clock.reads;
    stats.ScanViolations();
    EXPECT_EQ(clock.reads, before);
}

// The scan through its deadline heap must count exactly what a walk over every entry in
// list order counts. A reference model replays the same random history.
TEST_F(ViolationScanTest, MatchesAWalkOverAllEntries) {
    // Per sender: the time of the last telegram or count, the limit, the count since the limit was
    // set, and the elapsed time summed since the last telegram.
    struct Model {
        std::int64_t last = 0;
        int limit = 0;
        int count = 0;
        std::int64_t elapsed = 0;
    };
    std::vector<Model> model;
    std::map<DWORD, std::size_t> posOfId;
    std::vector<std::tuple<DWORD, int, std::int64_t>> expected;
    std::vector<std::tuple<DWORD, int, std::int64_t>> actual;

    std::mt19937 rng(1234);
    int now = 0;
    // Each step advances the time by 0 to 39 ms and picks one of 60 senders; one step in ten sets
    // a limit, three scan, and six feed a telegram.
    for (int step = 0; step < 20000; ++step) {
        now += static_cast<int>(rng() % 40);
        const auto id = static_cast<DWORD>(rng() % 60);
        switch (rng() % 10) {
        case 0: { // a new limit for a known sender
            auto it = posOfId.find(id);
            if (it == posOfId.end())
                break;
            // A quarter of the new limits are 0, which clears the limit; the others lie between 50
            // and 1549.
            const int limit = (rng() % 4 == 0) ? 0 : 50 + static_cast<int>(rng() % 1500);
            ASSERT_EQ(stats.SetTimeLimit(7, id, 0, limit), 0);
            model[it->second].limit = limit;
            model[it->second].count = 0;
            break;
        }
        case 1:
        case 2:
        case 3: { // a scan
            clock.Set(now);
            stats.ScanViolations();
            // Taken right away, as the receive poll does; records queued by SetTimeLimit
            // carry count 0.
            for (StatEntry e; stats.PopViolation(e);)
                if (e.m_violationCount != 0)
                    actual.emplace_back(e.m_id, e.m_violationCount, e.m_elapsedSinceLast);
            // Positions come from posOfId in the order senders first arrive, matching the entry
            // list. The walk skips an entry when there is no limit, the elapsed time is negative,
            // or it is not over the limit. Otherwise it counts, restarts from now and adds the
            // elapsed time.
            for (std::size_t pos = 0; pos < model.size(); ++pos) {
                Model& m = model[pos];
                const std::int64_t elapsed = now - m.last;
                if (m.limit == 0 || elapsed < 0 || elapsed <= m.limit)
                    continue;
                ++m.count;
                m.last = now;
                m.elapsed += elapsed;
                expected.emplace_back(stats.Entries()[pos].m_id, m.count, m.elapsed);
            }
            break;
        }
        default: { // a telegram
            Feed(id, now);
            auto [it, added] = posOfId.emplace(id, model.size());
            if (added)
                model.emplace_back();
            model[it->second].last = now;
            // A telegram clears the summed elapsed time but not the count.
            model[it->second].elapsed = 0;
            break;
        }
        }
    }

    // The random history must produce more than 100 violations, so that the comparison covers many
    // counts.
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(actual, expected);
}

} // namespace
