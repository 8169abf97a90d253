/*
 * Tests CProductStatistics, which keeps one entry per choice, sender ID and status in the order
 * first seen. For each telegram, Update returns that entry after updating its counters, the gap to
 * the previous telegram, the mean and sample deviation of the gaps, and optionally the subtelegram
 * counts. Counters and sums that stop growing raise flags that stay for the entry's life; most of
 * them set mean and deviation to -1. A per-entry time limit calls ReleaseDtr on the sink when a
 * telegram comes within the limit, and Clear resets everything.
 */
#include "monitor/ProductStatistics.h"
#include "support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using monitor::CProductStatistics;
using monitor::StatEntry;
using monitortest::FakeClock;
using monitortest::Radio;

namespace {

constexpr double kSaturated = 9007199254740992.0; // 2^53: adding 1 no longer changes it

// Reaches the seeding hooks.
class ProbeStatistics : public CProductStatistics {
public:
    using CProductStatistics::CProductStatistics;
    using CProductStatistics::EntryAt;
    using CProductStatistics::SetCorrectNumberOfTelegrams;
};

// Counts the callbacks the statistics make to their sink.
class CountingSink final : public monitor::IViolationSink {
public:
    int violations = 0;
    int releases = 0;
    void OnViolation(const StatEntry&, const SYSTEMTIME&) override { ++violations; }
    void ReleaseDtr() override { ++releases; }
};

class StatisticsTest : public testing::Test {
protected:
    FakeClock clock;
    CountingSink sink;
    ProbeStatistics stats{clock, &sink};

    // Builds a radio telegram at atMs on the fake time base and passes false, so no subtelegram
    // counts are kept. The returned reference points into the statistics, which is why several
    // tests copy it before the next Feed changes the entry.
    const StatEntry& Feed(DWORD id, int org, BYTE status, int atMs, DWORD data = 0) {
        return stats.Update(Radio(id, org, status, data, atMs), false);
    }
};

TEST_F(StatisticsTest, FirstSecondAndThirdTelegramOfASender) {
    // The first telegram of a sender sets no gap, mean or deviation and marks the entry as new at
    // position 0.
    const StatEntry first = Feed(0x1234, 7, 0x00, 0, 0x11223344);
    EXPECT_EQ(first.m_number, 0);
    EXPECT_EQ(first.m_bNew, 1);
    EXPECT_EQ(first.NumberOfOriginalTelegram, 1);
    EXPECT_EQ(first.NumberOfRepeatedTelegram, 0);
    EXPECT_EQ(first.m_timeDifference, 0);
    EXPECT_EQ(first.m_meanTimeDifference, 0);
    EXPECT_EQ(first.m_deviation, 0);
    EXPECT_EQ(first.m_data, 0x11223344u);
    EXPECT_EQ(first.m_typeName, "4BS");
    EXPECT_EQ(first.m_prevTime, monitortest::At(0));

    const StatEntry second = Feed(0x1234, 7, 0x00, 1500);
    EXPECT_EQ(second.m_number, 0);
    EXPECT_EQ(second.m_bNew, 0);
    EXPECT_EQ(second.NumberOfOriginalTelegram, 2);
    EXPECT_DOUBLE_EQ(second.m_timeDifference, 1.5);
    EXPECT_DOUBLE_EQ(second.m_meanTimeDifference, 1.5);
    EXPECT_EQ(second.m_deviation, 0);

    // The gaps are 1.5 s and 3 s, so the mean is 2.25 and the sample deviation is sqrt((0.75² +
    // 0.75²)/1) ≈ 1.061.
    const StatEntry third = Feed(0x1234, 7, 0x00, 4500);
    EXPECT_DOUBLE_EQ(third.m_timeDifference, 3.0);
    EXPECT_DOUBLE_EQ(third.m_meanTimeDifference, 2.25);
    // Sample deviation of the gaps 1.5 s and 3 s.
    EXPECT_NEAR(third.m_deviation, std::sqrt(2 * 0.75 * 0.75), 1e-12);
    EXPECT_EQ(third.m_flags, 0u);
    EXPECT_EQ(stats.Entries().size(), 1u);
    EXPECT_EQ(stats.CorrectNumberOfTelegrams(), 3);
}

TEST_F(StatisticsTest, EqualGapsGiveZeroDeviationNotNan) {
    // Four telegrams 3 ms apart leave a rounding residue below zero under the square root.
    const StatEntry* last = nullptr;
    for (int ms : {0, 3, 6, 9})
        last = &Feed(0x99, 7, 0x00, ms);
    EXPECT_FALSE(std::isnan(last->m_deviation));
    EXPECT_EQ(last->m_deviation, 0);
    // Three gaps of 3 ms each.
    EXPECT_DOUBLE_EQ(last->m_meanTimeDifference, 0.003);
}

// Status 0x01 counts as repeated and opens entry 1; the gap of 1.0 s is measured between the two
// repeated telegrams (20 to 1020), not from the original at 0.
TEST_F(StatisticsTest, RepeatedTelegramsGetTheirOwnEntry) {
    Feed(0x1234, 7, 0x00, 0);
    const StatEntry repeated = Feed(0x1234, 7, 0x01, 20);
    EXPECT_EQ(repeated.m_number, 1);
    EXPECT_EQ(repeated.NumberOfOriginalTelegram, 0);
    EXPECT_EQ(repeated.NumberOfRepeatedTelegram, 1);
    EXPECT_EQ(repeated.m_bRepeated, 1);
    EXPECT_EQ(repeated.m_status, 0x01);

    const StatEntry again = Feed(0x1234, 7, 0x01, 1020);
    EXPECT_EQ(again.m_number, 1);
    EXPECT_EQ(again.NumberOfRepeatedTelegram, 2);
    EXPECT_DOUBLE_EQ(again.m_timeDifference, 1.0);
    EXPECT_EQ(stats.Entries()[0].NumberOfOriginalTelegram, 1);
}

// Entries in creation order are (ABC,1,30), (ABC,3,30), (ABC,1,20) and (ABD,1,30). FindEntry takes
// choice, ID and status in that order.
TEST_F(StatisticsTest, EveryKeyPartSeparatesEntries) {
    // Two rockers of one pushbutton (choice 1 and 3), another status, another ID.
    Feed(0xABC, 1, 0x30, 0);
    Feed(0xABC, 3, 0x30, 10);
    Feed(0xABC, 1, 0x20, 20);
    Feed(0xABD, 1, 0x30, 30);
    Feed(0xABC, 3, 0x30, 40);
    ASSERT_EQ(stats.Entries().size(), 4u);
    EXPECT_EQ(stats.Entries()[1].m_org, 3);
    EXPECT_EQ(stats.Entries()[1].NumberOfOriginalTelegram, 2);
    ASSERT_NE(stats.FindEntry(1, 0xABD, 0x30), nullptr);
    EXPECT_EQ(stats.FindEntry(1, 0xABD, 0x30)->m_number, 3);
    EXPECT_EQ(stats.FindEntry(2, 0xABC, 0x30), nullptr);
}

// 7919 and 5000 share no factor, so (i·7919) % 5000 runs through each sender once per round, and
// the first round fixes the creation order checked below.
TEST_F(StatisticsTest, ManySendersKeepCreationOrderAndTheirOwnCounts) {
    constexpr int kSenders = 5000;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kSenders; ++i) {
            // Interleave the order so that lookups hit all over the index.
            const int sender = (i * 7919) % kSenders;
            Feed(0x10000 + sender, 7, 0x00, round * 1000 + i % 100);
        }
    ASSERT_EQ(stats.Entries().size(), static_cast<std::size_t>(kSenders));
    for (int pos = 0; pos < kSenders; ++pos) {
        const StatEntry& e = stats.Entries()[pos];
        EXPECT_EQ(e.m_number, pos);
        EXPECT_EQ(e.m_id, 0x10000u + static_cast<DWORD>((pos * 7919) % kSenders));
        EXPECT_EQ(e.NumberOfOriginalTelegram, 3);
    }
    EXPECT_EQ(stats.CorrectNumberOfTelegrams(), 3 * kSenders);
}

// The decoded m_data is ignored; the value comes from the frame bytes.
TEST_F(StatisticsTest, DataComesFromTheFrameBytes) {
    auto t = Radio(0x55, 7, 0, 0xCAFEBABE, 0);
    t.m_data = 0x1; // a decoded field that disagrees with the frame
    EXPECT_EQ(stats.Update(t, false).m_data, 0xCAFEBABEu);
}

// A telegram stamped earlier than the previous one (6000 to 4000 ms) still gives a positive 2.0 s.
TEST_F(StatisticsTest, TimeDifferenceIsAbsolute) {
    Feed(0x77, 7, 0, 5000);
    Feed(0x77, 7, 0, 6000);
    EXPECT_DOUBLE_EQ(Feed(0x77, 7, 0, 4000).m_timeDifference, 2.0);
}

struct KindCase {
    int kind;
    bool counted;
};

class StatisticsKindTest : public StatisticsTest, public testing::WithParamInterface<KindCase> {};

// Kinds 0 to 3 and 6 add to the total; 4, 5 and 7 do not.
TEST_P(StatisticsKindTest, OnlyRadioKindsCountTowardsTheTotal) {
    auto t = Radio(0x42, 7, 0, 0, 0);
    t.m_kind = GetParam().kind;
    stats.Update(t, false);
    EXPECT_EQ(stats.CorrectNumberOfTelegrams(), GetParam().counted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatisticsKindTest,
                         testing::Values(KindCase{0, true}, KindCase{1, true}, KindCase{2, true},
                                         KindCase{3, true}, KindCase{6, true}, KindCase{4, false},
                                         KindCase{5, false}, KindCase{7, false}));

// Counts 3, 1 and 5 give a minimum of 1, a maximum of 5 and a mean of 3. With false, the entry
// keeps its starting values 0x7FFFFFFF and 0.
TEST_F(StatisticsTest, SubtelegramCountsOnlyWithTheReportingReceiver) {
    stats.Update(Radio(0x5, 7, 0, 0, 0, "4BS", 3), true);
    stats.Update(Radio(0x5, 7, 0, 0, 100, "4BS", 1), true);
    const StatEntry& e = stats.Update(Radio(0x5, 7, 0, 0, 200, "4BS", 5), true);
    EXPECT_EQ(e.m_lastSub, 5);
    EXPECT_EQ(e.m_maxSub, 5);
    EXPECT_EQ(e.m_minSub, 1);
    EXPECT_DOUBLE_EQ(e.m_meanSub, 3.0);

    const StatEntry& other = stats.Update(Radio(0x6, 7, 0, 0, 0, "4BS", 3), false);
    EXPECT_EQ(other.m_minSub, 0x7FFFFFFF);
    EXPECT_EQ(other.m_maxSub, 0);
}

// Overflow flags: a seeded counter or sum that no longer grows.
struct OverflowCase {
    const char* name;
    BYTE status; // 0x01 feeds the repeated counter
    int gapMs;   // between the second and the third telegram
    void (*seed)(StatEntry&, ProbeStatistics&);
    DWORD flag;       // expected flags
    bool meanInvalid; // mean and deviation become -1
};

class StatisticsOverflowTest : public StatisticsTest,
                               public testing::WithParamInterface<OverflowCase> {};

// Two feeds create the entry and its first gap; the seed then saturates a value, and the third
// feed must raise the matching flag.
TEST_P(StatisticsOverflowTest, RaisesTheFlagOfTheSaturatedValue) {
    const OverflowCase& c = GetParam();
    Feed(0x1, 7, c.status, 0);
    Feed(0x1, 7, c.status, 1000);
    c.seed(stats.EntryAt(0), stats);
    const StatEntry& e = Feed(0x1, 7, c.status, 1000 + c.gapMs);
    EXPECT_EQ(e.m_flags, c.flag);
    if (c.meanInvalid) {
        EXPECT_EQ(e.m_meanTimeDifference, -1);
        EXPECT_EQ(e.m_deviation, -1);
    } else {
        EXPECT_NE(e.m_meanTimeDifference, -1);
    }
}

// Flags 0x01 for originals, 0x02 for repeats, 0x04 for the gap sum, 0x08 for the squared sum and
// 0x10 for the total. The sum flags depend on the gap: 101 ms raises 0x04 but 100 ms does not, and
// 100 ms raises 0x08 but 99 ms does not.
INSTANTIATE_TEST_SUITE_P(
    Flags, StatisticsOverflowTest,
    testing::Values(
        OverflowCase{
            "Original", 0x00, 500,
            [](StatEntry& e, ProbeStatistics&) { e.NumberOfOriginalTelegram = kSaturated; }, 0x01,
            true},
        OverflowCase{
            "Repeated", 0x01, 500,
            [](StatEntry& e, ProbeStatistics&) { e.NumberOfRepeatedTelegram = kSaturated; }, 0x02,
            true},
        OverflowCase{"SumAbove100ms", 0x00, 101,
                     [](StatEntry& e, ProbeStatistics&) { e.SumTimeDifference = kSaturated; }, 0x04,
                     true},
        OverflowCase{"SumAt100msIsNoOverflow", 0x00, 100,
                     [](StatEntry& e, ProbeStatistics&) { e.SumTimeDifference = kSaturated; }, 0x00,
                     false},
        OverflowCase{"PowerAt100ms", 0x00, 100,
                     [](StatEntry& e, ProbeStatistics&) { e.SumTimeDifferencePower = kSaturated; },
                     0x08, true},
        OverflowCase{"PowerBelow100msIsNoOverflow", 0x00, 99,
                     [](StatEntry& e, ProbeStatistics&) { e.SumTimeDifferencePower = kSaturated; },
                     0x00, false},
        // The total counter's flag keeps mean and deviation, even with other flags.
        OverflowCase{
            "Total", 0x00, 500,
            [](StatEntry&, ProbeStatistics& s) { s.SetCorrectNumberOfTelegrams(kSaturated); }, 0x10,
            false},
        OverflowCase{"TotalAndOriginal", 0x00, 500,
                     [](StatEntry& e, ProbeStatistics& s) {
                         s.SetCorrectNumberOfTelegrams(kSaturated);
                         e.NumberOfOriginalTelegram = kSaturated;
                     },
                     0x11, false}),
    [](const testing::TestParamInfo<OverflowCase>& p) { return p.param.name; });

// After the counter is set back to 10, the 0x01 flag and the invalid mean both remain.
TEST_F(StatisticsTest, FlagsStayForTheEntrysLife) {
    Feed(0x1, 7, 0, 0);
    Feed(0x1, 7, 0, 1000);
    stats.EntryAt(0).NumberOfOriginalTelegram = kSaturated;
    Feed(0x1, 7, 0, 2000);
    stats.EntryAt(0).NumberOfOriginalTelegram = 10;
    const StatEntry& e = Feed(0x1, 7, 0, 3000);
    EXPECT_EQ(e.m_flags, 0x01u);
    EXPECT_EQ(e.m_meanTimeDifference, -1);
}

// The limit of 1000 ms is set for sender 0x1; a telegram 900 ms after the previous one releases
// once. A gap of 1100 ms, or a sender without a limit, releases nothing.
TEST_F(StatisticsTest, TelegramWithinTheLimitReleasesDtr) {
    Feed(0x1, 7, 0, 0);
    ASSERT_EQ(stats.SetTimeLimit(7, 0x1, 0, 1000), 0);
    Feed(0x1, 7, 0, 900);
    EXPECT_EQ(sink.releases, 1);
    Feed(0x1, 7, 0, 2000); // 1100 ms later
    EXPECT_EQ(sink.releases, 1);
    Feed(0x2, 7, 0, 2100); // no limit
    Feed(0x2, 7, 0, 2200);
    EXPECT_EQ(sink.releases, 1);
}

// After Clear there are no entries, total, limits or queued violations; a scan at 10000 ms finds
// nothing, and the next telegram opens entry 0 as new.
TEST_F(StatisticsTest, ClearStartsAfresh) {
    Feed(0x1, 7, 0, 0);
    Feed(0x2, 7, 0, 0);
    stats.SetTimeLimit(7, 0x1, 0, 500);
    stats.Clear();
    EXPECT_TRUE(stats.Entries().empty());
    EXPECT_EQ(stats.CorrectNumberOfTelegrams(), 0);
    EXPECT_EQ(stats.LimitedEntryCount(), 0);
    EXPECT_EQ(stats.QueuedViolations(), 0u);
    clock.Set(10000);
    EXPECT_EQ(stats.ScanViolations(), 0);
    const StatEntry& e = Feed(0x2, 7, 0, 20000);
    EXPECT_EQ(e.m_number, 0);
    EXPECT_EQ(e.m_bNew, 1);
}

} // namespace
