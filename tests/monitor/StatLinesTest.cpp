/*
 * Checks CStatLines, which turns each CProductStatistics entry into a row of text cells for the
 * statistics list, with its colour, the line limit, the view flags and the edited time limit. The
 * fixture's Feed always updates the statistics first and then hands the resulting entry to
 * CStatLines::Update, so each line reflects the entry after that telegram. FakeClock starts at
 * 09:45:27.000 on 13.01.2010, which is why a telegram at 1234 ms shows 09:45:28.234. Time limits
 * are read by ParseTimeLimit and written through EditTimeLimit, which also queues the entry for
 * violation checks in the statistics.
 */
#include "monitor/StatLines.h"
#include "support/MonitorFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using monitor::CProductStatistics;
using monitor::CStatLines;
using monitor::StatEntry;
using monitor::StatLineAction;
using monitortest::FakeClock;
using monitortest::FakeDialogs;
using monitortest::Radio;
using testing::ElementsAre;

namespace {

// A limit of 500 lines; FullListAddsNoLineButKeepsCounting depends on this number.
class StatLinesTest : public testing::Test {
protected:
    FakeClock clock;
    FakeDialogs dialogs;
    CProductStatistics stats{clock};
    CStatLines lines{500};

    // Returns the change reported for the list, so tests can check whether a line was appended,
    // updated or refused.
    monitor::StatLineChange Feed(DWORD id, int org, BYTE status, int atMs, DWORD data = 0,
                                 bool sub = false, BYTE subCount = 0) {
        const StatEntry& e =
            stats.Update(Radio(id, org, status, data, atMs, "T2S-KBX62#", subCount), sub);
        return lines.Update(e, sub, false);
    }
};

TEST_F(StatLinesTest, CellsOfATypicalLine) {
    // Two telegrams from one sender 1234 ms apart: the time difference cell reads 1.234 s and the
    // mean 1.23, rounded to two decimals.
    Feed(0xABCDEF, 3, 0x31, 0, 0x30000000);
    Feed(0xABCDEF, 3, 0x31, 1234, 0x30000000);
    const auto& cells = lines.Lines()[0].cells;
    EXPECT_THAT(cells, ElementsAre("1", "0x3", "T2S-KBX62#", "0x30000000", "0xABCDEF", "0", "2",
                                   "1.234", "", "", "09:45:28.234", "13.01.2010", "", "", "",
                                   "1.23", "0.00", "0x31", "00000"));
}

TEST_F(StatLinesTest, SubtelegramCellsAndShortTimes) {
    // -27000 + 5 ms is 27 s before the clock's base of 09:45:27, hence 09:45:00.005. A single
    // subtelegram count of 3 makes maximum, minimum and mean all 3, and with one telegram there is
    // no time difference, so the mean reads 0.00.
    Feed(0x1, 7, 0x00, -27000 + 5, 0, true, 3); // 09:45:00.005
    const auto& cells = lines.Lines()[0].cells;
    EXPECT_EQ(cells[monitor::STAT_COL_TIME], "09:45:00.005");
    EXPECT_EQ(cells[monitor::STAT_COL_MAXSUB], "3");
    EXPECT_EQ(cells[monitor::STAT_COL_MINSUB], "3");
    EXPECT_EQ(cells[monitor::STAT_COL_AVGSUB], "3.00");
    EXPECT_EQ(cells[monitor::STAT_COL_MEAN], "0.00");
}

struct TimeCellCase {
    WORD milliseconds;
    const char* cell;
};

// Lets googletest print a failing case as its milliseconds instead of raw bytes.
void PrintTo(const TimeCellCase& c, std::ostream* out) {
    *out << c.milliseconds << " ms";
}

class StatTimeCellTest : public testing::TestWithParam<TimeCellCase> {};

// Always three digits of milliseconds, as in the log line: 62 ms must not read like 620 ms.
TEST_P(StatTimeCellTest, ShowsTheMillisecondsWithThreeDigits) {
    // Only the time fields are set; FormatCells is static and needs no list or statistics.
    StatEntry e;
    e.m_prevTime.wHour = 17;
    e.m_prevTime.wMinute = 5;
    e.m_prevTime.wSecond = 9;
    e.m_prevTime.wMilliseconds = GetParam().milliseconds;
    monitor::StatCells cells;
    CStatLines::FormatCells(e, false, cells);
    EXPECT_EQ(cells[monitor::STAT_COL_TIME], GetParam().cell);
}

// 62 and 620 differ only in padding: without three digits both would read .62.
INSTANTIATE_TEST_SUITE_P(Milliseconds, StatTimeCellTest,
                         testing::Values(TimeCellCase{62, "17:05:09.062"},
                                         TimeCellCase{0, "17:05:09.000"},
                                         TimeCellCase{7, "17:05:09.007"},
                                         TimeCellCase{620, "17:05:09.620"},
                                         TimeCellCase{999, "17:05:09.999"}));

// A value of -1 is shown as it is, not hidden.
TEST_F(StatLinesTest, InvalidMeanAndFlagsShowAsSuch) {
    StatEntry e;
    e.m_meanTimeDifference = -1;
    e.m_deviation = -1;
    e.m_flags = 0x11;
    e.m_timeLimit = 1000;
    e.m_violationCount = 4;
    monitor::StatCells cells;
    CStatLines::FormatCells(e, false, cells);
    EXPECT_EQ(cells[monitor::STAT_COL_MEAN], "-1.00");
    EXPECT_EQ(cells[monitor::STAT_COL_DEVIATION], "-1.00");
    // Flags are printed as five binary digits, highest bit first: 0x11 is 10001.
    EXPECT_EQ(cells[monitor::STAT_COL_FLAGS], "10001");
    EXPECT_EQ(cells[monitor::STAT_COL_TVIOLATION], "4");
}

// Line colours alternate yellow, white and yellow by position. Updating an existing line keeps its
// colour, so colourChanged stays false.
TEST_F(StatLinesTest, LinesAlternateColoursAndFindTheirEntry) {
    EXPECT_EQ(Feed(0x1, 7, 0, 0).action, StatLineAction::Appended);
    Feed(0x2, 7, 0, 0);
    Feed(0x3, 7, 0, 0);
    const auto change = Feed(0x2, 7, 0, 100);
    EXPECT_EQ(change.action, StatLineAction::Updated);
    EXPECT_EQ(change.line, 1);
    EXPECT_FALSE(change.colourChanged);
    ASSERT_EQ(lines.Lines().size(), 3u);
    EXPECT_EQ(lines.Lines()[0].colour, monitor::kStatColourYellow);
    EXPECT_EQ(lines.Lines()[1].colour, monitor::kStatColourWhite);
    EXPECT_EQ(lines.Lines()[2].colour, monitor::kStatColourYellow);
    // The number cell shows the entry number plus one, while FindLine takes the zero-based number
    // and gives -1 for a number that has no line.
    EXPECT_EQ(lines.Lines()[2].cells[0], "3");
    EXPECT_EQ(lines.FindLine(2), 2);
    EXPECT_EQ(lines.FindLine(3), -1);
}

// An entry with any flag set turns its line to the overflow colour, and its flags are collected in
// ViewFlags.
TEST_F(StatLinesTest, EntryWithFlagsTurnsItsLineViolet) {
    Feed(0x1, 7, 0, 0);
    StatEntry flagged = stats.Entries()[0];
    flagged.m_flags = 0x01;
    const auto change = lines.Update(flagged, false, true);
    EXPECT_TRUE(change.colourChanged);
    EXPECT_FALSE(change.scrollIntoView) << "the first line is never scrolled to";
    EXPECT_EQ(lines.Lines()[0].colour, monitor::kStatColourOverflow);
    EXPECT_EQ(lines.ViewFlags(), 0x01u);

    flagged.m_number = 1;
    flagged.m_id = 0x2;
    const auto added = lines.Update(flagged, false, true);
    EXPECT_EQ(lines.Lines()[1].colour, monitor::kStatColourOverflow);
    EXPECT_TRUE(added.scrollIntoView);
}

// Entries 0 to 499 fill all 500 lines.
TEST_F(StatLinesTest, FullListAddsNoLineButKeepsCounting) {
    for (DWORD id = 0; id < 500; ++id)
        Feed(id, 7, 0, 0);
    // The 501st sender gets no line but its statistics entry is still kept, and the list raises
    // STAT_OVF_LIST_FULL.
    const auto change = Feed(500, 7, 0, 0);
    EXPECT_EQ(change.action, StatLineAction::ListFull);
    EXPECT_EQ(lines.Lines().size(), 500u);
    EXPECT_EQ(lines.ViewFlags(), static_cast<DWORD>(monitor::STAT_OVF_LIST_FULL));
    EXPECT_EQ(stats.Entries().size(), 501u);
    // Lines already shown keep being updated while the list is full.
    EXPECT_EQ(Feed(499, 7, 0, 10).action, StatLineAction::Updated);

    lines.Clear();
    EXPECT_EQ(lines.ViewFlags(), 0u);
    EXPECT_EQ(Feed(500, 7, 0, 20).line, 0) << "an emptied list takes lines again";
}

TEST_F(StatLinesTest, NewLineLimitEmptiesTheList) {
    Feed(0x1, 7, 0, 0);
    // A new limit empties the list even when the lines already in it would fit.
    lines.SetLineLimit(1);
    EXPECT_TRUE(lines.Lines().empty());
    EXPECT_EQ(Feed(0x1, 7, 0, 10).action, StatLineAction::Appended);
    EXPECT_EQ(Feed(0x2, 7, 0, 10).action, StatLineAction::ListFull);
}

struct LimitCase {
    const char* text;
    // nullopt means the text is refused, while 0 means no limit.
    std::optional<int> value;
};

class TimeLimitTextTest : public testing::TestWithParam<LimitCase> {};

TEST_P(TimeLimitTextTest, Reads) {
    EXPECT_EQ(CStatLines::ParseTimeLimit(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks are removed before reading, an empty or blank text gives 0, limits below 50 also give 0,
// and leading zeros are allowed. 2147483647 is the largest int; one more, digits with a sign,
// letters or a decimal point are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, TimeLimitTextTest,
    testing::Values(LimitCase{"1000", 1000}, LimitCase{"1 000", 1000}, LimitCase{"", 0},
                    LimitCase{"   ", 0}, LimitCase{"40", 0}, LimitCase{"49", 0},
                    LimitCase{"50", 50}, LimitCase{"0050", 50}, LimitCase{"2147483647", 2147483647},
                    LimitCase{"000000000000001000", 1000}, LimitCase{"2147483648", std::nullopt},
                    LimitCase{"99999999999999999999", std::nullopt},
                    LimitCase{"10a0", std::nullopt}, LimitCase{"-100", std::nullopt},
                    LimitCase{"1.5", std::nullopt}));

// Setting a limit writes the cell, the entry's m_timeLimit and the count of limited entries, and
// queues the entry so its line shows a violation count of 0.
TEST_F(StatLinesTest, TimeLimitEditSetsTheEntryAndQueuesItsLine) {
    Feed(0x1, 7, 0, 0);
    Feed(0x2, 7, 0, 0);
    ASSERT_TRUE(lines.EditTimeLimit(1, "1 000", stats, dialogs));
    EXPECT_EQ(lines.Lines()[1].cells[monitor::STAT_COL_TLIMIT], "1000");
    EXPECT_EQ(stats.Entries()[1].m_timeLimit, 1000);
    EXPECT_EQ(stats.LimitedEntryCount(), 1);

    StatEntry queued;
    ASSERT_TRUE(stats.PopViolation(queued));
    lines.Update(queued, false, false);
    EXPECT_EQ(lines.Lines()[1].cells[monitor::STAT_COL_TVIOLATION], "0");

    // At 1500 ms the last telegram, at 0 ms, is more than 1000 ms old, so ScanViolations queues
    // the entry again with one violation.
    clock.Set(1500);
    stats.ScanViolations();
    ASSERT_TRUE(stats.PopViolation(queued));
    lines.Update(queued, false, false);
    EXPECT_EQ(lines.Lines()[1].cells[monitor::STAT_COL_TVIOLATION], "1");

    // 40 is below 50 and so means no limit: the limit and violation cells go blank and the count
    // drops to 0.
    ASSERT_TRUE(lines.EditTimeLimit(1, "40", stats, dialogs));
    EXPECT_EQ(lines.Lines()[1].cells[monitor::STAT_COL_TLIMIT], "");
    EXPECT_EQ(lines.Lines()[1].cells[monitor::STAT_COL_TVIOLATION], "");
    EXPECT_EQ(stats.Entries()[1].m_timeLimit, 0);
    EXPECT_EQ(stats.LimitedEntryCount(), 0);

    EXPECT_FALSE(lines.EditTimeLimit(1, "12x", stats, dialogs));
    EXPECT_FALSE(lines.EditTimeLimit(1, "4294967296", stats, dialogs));
    EXPECT_FALSE(lines.EditTimeLimit(7, "100", stats, dialogs));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StatLinesTest, TimeLimitForAVanishedEntryIsReported) {
    Feed(0x1, 7, 0, 0);
    stats.Clear(); // the list is not emptied with it here
    ASSERT_TRUE(lines.EditTimeLimit(0, "100", stats, dialogs));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "FATAL ERROR: Couldn't identify product!!!? This should realy never happen!!!");
}

// Subtelegram columns get their widths only when the flag is true and a width of 0 otherwise; the
// ID column is 80 wide either way.
TEST(StatColumns, SubtelegramColumnsFollowTheModuleType) {
    EXPECT_EQ(monitor::StatColumnWidth(monitor::STAT_COL_MAXSUB, true), 20);
    EXPECT_EQ(monitor::StatColumnWidth(monitor::STAT_COL_AVGSUB, true), 40);
    EXPECT_EQ(monitor::StatColumnWidth(monitor::STAT_COL_MINSUB, false), 0);
    EXPECT_EQ(monitor::StatColumnWidth(monitor::STAT_COL_ID, false), 80);
    EXPECT_STREQ(monitor::kStatListColumns[monitor::STAT_COL_TLIMIT].title, "TLimit[ms]");
}

} // namespace
