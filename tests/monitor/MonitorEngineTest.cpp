/*
 * Tests CMonitorEngine, which takes telegrams one at a time or from a queued source and handles
 * each one. It counts receive errors, builds log rows, feeds statistics, writes file lines to a
 * log sink, and reports rows, status texts, icons and telegrams to an observer. Fakes for the
 * clock, log sink, observer, source and dialogs record every call, so tests compare the order of
 * observer events and the exact text written. Settings come from a store pointed at a missing file
 * and are changed field by field before the call they affect. The last test runs the engine
 * against the real CLogFile and CLogFileSink to check the CSV text that reaches the file.
 */
#include "monitor/MonitorEngine.h"

#include "monitor/LogFile.h"
#include "monitor/LogFileSink.h"

#include "support/PipelineFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using monitor::CMonitorEngine;
using monitortest::Broken;
using monitortest::FakeClock;
using monitortest::FakeDialogs;
using monitortest::FakeLogSink;
using monitortest::FakeObserver;
using monitortest::FakeSource;
using monitortest::FourBsFrame;
using monitortest::Received;
using monitortest::WithChecksum;
using TelegramStructure::BasicTelegram;

// RPS telegram of a window handle (status 0x21: repeated once, data 0xC0: d = 6).
std::vector<BYTE> HandleFrame() {
    return WithChecksum(
        {0xA5, 0x5A, 0x0B, 0x05, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x21, 0x00});
}

// Returns the type cell of every row the observer received, in order.
std::vector<std::string> Types(const FakeObserver& observer) {
    std::vector<std::string> types;
    for (const monitor::LogRow& row : observer.rows)
        types.push_back(row.cells[monitor::LOG_COL_TYPE]);
    return types;
}

class MonitorEngineTest : public testing::Test {
protected:
    void SetUp() override {
        // Every test starts with fixed-width file lines and with the observer reporting active
        // dialogs; tests change these before they make their first engine call.
        settings.m_bFileExcel = 0;
        observer.dialogsActive = true;
    }
    int Count(const std::string& event) const {
        // Counts how many times the observer recorded exactly this event string.
        return static_cast<int>(std::count(observer.events.begin(), observer.events.end(), event));
    }

    FakeClock clock;
    CSettingsStore settings{"/nonexistent/Corvane.ini", "/nonexistent"};
    FakeLogSink log;
    FakeObserver observer;
    // The engine is declared last, so the four objects it is given are constructed before it and
    // destroyed after it.
    CMonitorEngine engine{clock, settings, log, observer};
};

struct ErrorCase {
    // code is the telegram's error code, show is the error-message setting, and length, sync, body
    // and checksum are the counter values expected afterwards.
    DWORD code;
    bool show;
    const char* expectedRow; // type of the line shown, or "" for none
    DWORD length, sync, body, checksum;
};

class ReceiveError : public MonitorEngineTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ReceiveError, IsCountedShownAsAskedAndGoesNoFurther) {
    const ErrorCase& c = GetParam();
    settings.m_bShowErrorMessages = c.show ? 1 : 0;
    auto frame = FourBsFrame();
    // A checksum error comes from a real frame with a spoilt last byte so that the frame is
    // decoded; every other code is built directly by Broken.
    if (c.code == TelegramStructure::ERR_CHECKSUM)
        frame.back() ^= 0xFF;
    const BasicTelegram t = c.code == TelegramStructure::ERR_CHECKSUM
                                ? Received(frame)
                                : Broken(c.code, {0xA5, 0x5A, 0x0B}, 4);
    ASSERT_EQ(t.m_errorCode, c.code);
    engine.ProcessTelegram(t);

    const auto& counters = engine.ErrorCounters();
    EXPECT_EQ(counters.m_errLength, c.length);
    EXPECT_EQ(counters.m_errSync, c.sync);
    EXPECT_EQ(counters.m_errBody, c.body);
    EXPECT_EQ(counters.m_errChecksum, c.checksum);
    // This expects either one row of the given type or none at all.
    EXPECT_EQ(Types(observer), std::vector<std::string>(*c.expectedRow ? 1 : 0, c.expectedRow));
    EXPECT_EQ(log.written.size(), *c.expectedRow ? 1u : 0u);
    // The error status text is the sum of the counters in seven digits: one counted error reads
    // "0000001", while code 605 counts nothing and reads "0000000".
    const std::string sum = counters.Sum() ? "0000001" : "0000000";
    EXPECT_EQ(observer.LastText(monitor::STATUS_ERRORS), sum);
    // Every case, including 605, turns the error icon on, but no case reaches the dialogs, the
    // plug-ins or the statistics.
    EXPECT_TRUE(observer.icons[monitor::STATUS_ICON_ERRORS]);
    EXPECT_TRUE(observer.dialogTelegrams.empty());
    EXPECT_TRUE(observer.pluginTelegrams.empty());
    EXPECT_TRUE(engine.Statistics().Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ReceiveError,
    testing::Values(ErrorCase{601, true, "ERROR", 1, 0, 0, 0},
                    ErrorCase{602, true, "ERROR", 0, 1, 0, 0},
                    ErrorCase{602, false, "", 0, 1, 0, 0},
                    ErrorCase{603, true, "ERROR", 0, 0, 1, 0},
                    ErrorCase{604, true, "RRT", 0, 0, 0, 1}, ErrorCase{604, false, "", 0, 0, 0, 1},
                    // Not a receive error the view counts: no line, but the icon all the same.
                    ErrorCase{605, true, "", 0, 0, 0, 0}));

TEST(MonitorEngineStartTime, ReadsDayMonthYearHourMinuteSecond) {
    // Fields are taken in SYSTEMTIME order: year, month, day of week, day, hour, minute, second
    // and milliseconds. The day of week (3) and the milliseconds (500) do not appear in the text.
    // A zeroed time prints its year as 00.
    EXPECT_EQ(CMonitorEngine::FormatStartTime(SYSTEMTIME{2010, 1, 3, 13, 9, 45, 27, 500}),
              "13.01.2010 - 09:45:27");
    EXPECT_EQ(CMonitorEngine::FormatStartTime(SYSTEMTIME{}), "00.00.00 - 00:00:00");
}

TEST_F(MonitorEngineTest, HiddenChecksumErrorStillUsesUpItsNumber) {
    auto broken = FourBsFrame();
    broken.back() ^= 0xFF;
    // The fixture leaves the error-message setting as the store gave it, and the check on rows
    // shows the checksum line is hidden. It still takes number 1, so the next radio line is
    // numbered 2.
    engine.ProcessTelegram(Received(broken));
    engine.ProcessTelegram(Received(FourBsFrame()));
    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_NR], "2");
}

TEST_F(MonitorEngineTest, RadioTelegramRunsTheWholeChainInOrder) {
    observer.dialogsActive = false;
    // With dialogs reported inactive, the events still show the order: the row, then the
    // statistics line, then the dialogs, then the plug-ins.
    engine.ProcessTelegram(Received(HandleFrame()));

    ASSERT_EQ(observer.rows.size(), 1u);
    const monitor::LogRow& row = observer.rows[0];
    EXPECT_EQ(row.cells[monitor::LOG_COL_CHOICE], "0x4");
    EXPECT_EQ(row.cells[monitor::LOG_COL_PRODTYPE], "U2S-WHG40#");
    EXPECT_EQ(row.cells[monitor::LOG_COL_STATUS], "0x21");
    // One processed telegram flushes exactly the file line of its row.
    EXPECT_EQ(log.flushedText, row.fileLine);
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"row RRT", "stat line 0", "dialogs", "plugins"}));
    // The dialogs and plug-ins get the processed telegram.
    ASSERT_EQ(observer.dialogTelegrams.size(), 1u);
    // The frame's ORG is 0x05, but the row shows choice 0x4 and the dialogs get ORG 4, so they
    // receive the telegram after processing.
    EXPECT_EQ(observer.dialogTelegrams[0].m_org, 4);
    EXPECT_EQ(observer.dialogTelegrams[0].m_typeName, "U2S-WHG40#");
    EXPECT_EQ(observer.pluginTelegrams[0].m_org, 4);
    EXPECT_EQ(observer.connectEnabled, 1);
    // Statistics keyed by the choice index.
    EXPECT_NE(engine.Statistics().FindEntry(4, 0x00123456, 0x21), nullptr);
    EXPECT_EQ(observer.statLines[0].second.cells[monitor::STAT_COL_TYPE], "U2S-WHG40#");
}

TEST_F(MonitorEngineTest, BlockedTelegramReachesOnlyDialogsAndPlugins) {
    // Blocking on ID 0x01800001 hides that telegram from the list, the numbering and the
    // statistics. Both telegrams still reach the dialogs and the plug-ins.
    monitor::CTelegramFilter& filter = engine.Statistics().Filter();
    filter.SetCriterion(0, monitor::FILTER_COL_ID, 0x01800001, true);
    filter.m_bEnabled = 1;
    filter.m_bBlock = 1;
    engine.ProcessTelegram(Received(FourBsFrame(0x01800001)));
    engine.ProcessTelegram(Received(FourBsFrame(0x01800002)));

    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_ID], "0x1800002");
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_NR], "1");
    EXPECT_EQ(engine.Statistics().Entries().size(), 1u);
    EXPECT_EQ(observer.dialogTelegrams.size(), 2u);
    EXPECT_EQ(observer.pluginTelegrams.size(), 2u);
}

TEST_F(MonitorEngineTest, ReceiverWithSubtelegramsTakesTheStatusFromByte12) {
    ASSERT_TRUE(engine.SelectModuleType("ZPK (receiver - shows subtelegrams)"));
    // Byte 12 status 0x00, byte 13 five subtelegrams (decoded as the status at first).
    const auto t = Received(WithChecksum({0xA5, 0x5A, 0x0C, 0x07, 0x08, 0x28, 0x0B, 0x80, 0x01,
                                          0x80, 0x00, 0x01, 0x00, 0x05, 0x00}));
    // Before processing, the status comes from byte 13 (0x05).
    ASSERT_EQ(t.m_status, 0x05);
    engine.ProcessTelegram(t);
    ASSERT_EQ(observer.rows.size(), 1u);
    // The engine takes the status from byte 12 (0x00) and shows byte 13 as the subtelegram count
    // 5. The statistics entry is keyed with status 0x00 and records 5 as its maximum.
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_STATUS], "0x00");
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_PRODTYPE], "4BS-SNV7x");
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_NUMSUBTEL], "5");
    EXPECT_EQ(observer.dialogTelegrams[0].m_status, 0x00);
    const monitor::StatEntry* entry = engine.Statistics().FindEntry(7, 0x01800001, 0x00);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_maxSub, 5);
    EXPECT_EQ(observer.statLines[0].second.cells[monitor::STAT_COL_MAXSUB], "5");
}

TEST_F(MonitorEngineTest, CommandAnswersAreShownWhenAskedAndAlwaysHandedOver) {
    const auto answer = Received(WithChecksum(
        {0xA5, 0x5A, 0x8B, 0x98, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    engine.ProcessTelegram(answer);
    // Turning m_bShowRCT off hides the second identical answer. A telegram relabelled as kind 5
    // gives no line either, yet all three go to the dialogs, and the line counter ends at 1.
    settings.m_bShowRCT = 0;
    engine.ProcessTelegram(answer);
    // Kind 5 received from the line: no line, no statistics.
    auto command = answer;
    command.m_kind = TelegramStructure::KIND_TCT;
    engine.ProcessTelegram(command);

    EXPECT_EQ(Types(observer), std::vector<std::string>{"RCT"});
    EXPECT_EQ(observer.dialogTelegrams.size(), 3u);
    EXPECT_TRUE(engine.Statistics().Entries().empty());
    EXPECT_EQ(engine.LineCounter(), 1.0);
}

struct SentCase {
    int kind;
    bool showTrt, showTct;
    const char* expected; // "" for no line
};

class Transmitted : public MonitorEngineTest, public testing::WithParamInterface<SentCase> {};

// Kind 3 is shown only when TRT is shown and kind 5 only when TCT is shown. Kind 7 shows as TCT
// with both settings off, and kind 4 is never shown. Shown or not, sent telegrams never reach the
// dialogs.
TEST_P(Transmitted, IsShownByKindAndSetting) {
    const SentCase& c = GetParam();
    settings.m_bShowTRT = c.showTrt;
    settings.m_bShowTCT = c.showTct;
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = TelegramStructure::ORG_4BS;
    ASSERT_TRUE(t.encapsulateTRT());
    t.m_kind = c.kind;
    engine.ShowTransmitted(t);
    EXPECT_EQ(Types(observer), std::vector<std::string>(*c.expected ? 1 : 0, c.expected));
    EXPECT_EQ(log.written.size(), *c.expected ? 1u : 0u);
    EXPECT_TRUE(observer.dialogTelegrams.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Transmitted,
    testing::Values(SentCase{3, true, false, "TRT"}, SentCase{3, false, true, ""},
                    SentCase{5, false, true, "TCT"}, SentCase{5, true, false, ""},
                    SentCase{7, false, false, "TCT"}, SentCase{4, true, true, ""}));

TEST_F(MonitorEngineTest, InfoLineGoesToTheListOnly) {
    // An info text gives a row in the list but writes nothing to the file and never flushes it.
    engine.ShowInfo("Corvane 3.13 is available");
    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].cells[monitor::LOG_COL_PRODTYPE], "Corvane 3.13 is available");
    EXPECT_TRUE(log.written.empty());
    EXPECT_EQ(log.flushes, 0);
}

TEST_F(MonitorEngineTest, PollTakesEverythingAndShowsTheFillOnlyWhenItChanges) {
    FakeSource source;
    for (DWORD id = 1; id <= 3; ++id)
        source.queue.push_back(Received(FourBsFrame(id)));
    // The fill text is set before each take and once more after the last one, 3, 2, 1 and then 0,
    // and the file is flushed once for the whole tick.
    engine.Poll(source);
    EXPECT_EQ(observer.rows.size(), 3u);
    EXPECT_EQ(observer.texts[monitor::STATUS_RBUF],
              (std::vector<std::string>{"0003", "0002", "0001", "0000"}));
    EXPECT_EQ(log.flushes, 1); // one file write per tick
    EXPECT_EQ(observer.updateDepth, 0);

    // The queue is already empty and the fill stays 0, so no new fill text is added.
    engine.Poll(source);
    EXPECT_EQ(observer.texts[monitor::STATUS_RBUF].size(), 4u);
}

TEST_F(MonitorEngineTest, DrainTakesWhatIsLeftWithoutTheScan) {
    engine.ProcessTelegram(Received(FourBsFrame(), 0));
    // The entry's last reception is at time 0 with a limit of 100. At clock 5000 it is long
    // overdue, but Drain only takes the queued answer; the next Poll runs the scan and counts the
    // violation.
    ASSERT_EQ(engine.Statistics().SetTimeLimit(7, 0x01800001, 0x00, 100), 0);
    clock.Set(5000); // long past the limit
    FakeSource source;
    source.queue.push_back(Received(WithChecksum(
        {0xA5, 0x5A, 0x8B, 0x98, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})));
    engine.Drain(source);
    EXPECT_TRUE(source.queue.empty());
    EXPECT_EQ(observer.rows.back().cells[monitor::LOG_COL_TYPE], "RCT");
    EXPECT_EQ(engine.Statistics().Entries()[0].m_violationCount, 0);
    engine.Poll(source);
    EXPECT_EQ(engine.Statistics().Entries()[0].m_violationCount, 1);
}

TEST_F(MonitorEngineTest, PollRefreshesTheLinesOfQueuedViolations) {
    FakeSource source;
    source.queue.push_back(Received(FourBsFrame(), 0));
    engine.Poll(source);
    // The limit edit queues the entry so that its line is shown again.
    ASSERT_EQ(engine.Statistics().SetTimeLimit(7, 0x01800001, 0x00, 1000), 0);

    // The limit edit queued the entry once: its line is refreshed by the next tick.
    clock.Set(500);
    engine.Poll(source);
    ASSERT_EQ(observer.statLines.size(), 2u);
    EXPECT_EQ(observer.statLines[1].second.cells[monitor::STAT_COL_TVIOLATION], "0");

    // Silent for longer than the limit: the scan counts a violation and the tick shows it.
    clock.Set(1600);
    engine.Poll(source);
    ASSERT_EQ(observer.statLines.size(), 3u);
    EXPECT_EQ(observer.statLines[2].second.cells[monitor::STAT_COL_TVIOLATION], "1");
    EXPECT_EQ(engine.LastStat().m_violationCount, 1);
}

TEST_F(MonitorEngineTest, BufferOverflowNotificationIsCounted) {
    // Code 606 is not counted; 607 counts one overrun, turns on the raw-overflow icon and sets the
    // error text to "0000001".
    engine.OnReceiveError(606);
    EXPECT_EQ(engine.ErrorCounters().Sum(), 0u);
    engine.OnReceiveError(607);
    EXPECT_EQ(engine.ErrorCounters().m_errOverrun, 1u);
    EXPECT_TRUE(observer.icons[monitor::STATUS_ICON_RAW_OVERFLOW]);
    EXPECT_EQ(observer.LastText(monitor::STATUS_ERRORS), "0000001");
}

TEST_F(MonitorEngineTest, LogFileResultsRaiseTheirFlagsAndIconsOnce) {
    // Each write takes the next result: two Excel overflows, then a write failure. Each icon is
    // still turned on only once.
    log.writeResults = {monitor::kLogExcelOverflow, monitor::kLogExcelOverflow,
                        monitor::kLogWriteFailed};
    for (DWORD id = 1; id <= 3; ++id)
        engine.ProcessTelegram(Received(FourBsFrame(id)));
    EXPECT_TRUE(engine.ExcelOverflow());
    EXPECT_TRUE(engine.LogWriteError());
    EXPECT_EQ(Count("icon 3 on"), 1);
    EXPECT_EQ(Count("icon 2 on"), 1);
    EXPECT_EQ(observer.rows.size(), 3u); // lines keep going to the list

    // A failure that only shows when the buffered lines are sent counts the same.
    CMonitorEngine other(clock, settings, log, observer);
    log.flushResult = monitor::kLogWriteFailed;
    other.ProcessTelegram(Received(FourBsFrame()));
    EXPECT_TRUE(other.LogWriteError());
}

TEST_F(MonitorEngineTest, FullStatisticsListRaisesItsFlagAndIcon) {
    // With room for one statistics line, the second ID is still counted and still gets a row, but
    // it gets no line. Instead the list-full flag is raised and the icon turned on.
    settings.m_iMaxStatLineListCtrl = 1;
    engine.ApplyStatLineLimit();
    engine.ProcessTelegram(Received(FourBsFrame(1)));
    EXPECT_FALSE(observer.icons[monitor::STATUS_ICON_STAT_OVERFLOW]);
    engine.ProcessTelegram(Received(FourBsFrame(2)));
    EXPECT_TRUE(observer.icons[monitor::STATUS_ICON_STAT_OVERFLOW]);
    EXPECT_EQ(engine.StatFlags(), monitor::STAT_OVF_LIST_FULL);
    EXPECT_EQ(observer.statLines.size(), 1u);
    EXPECT_EQ(engine.Statistics().Entries().size(), 2u); // still counted
    EXPECT_EQ(observer.rows.size(), 2u);
}

// With two list lines allowed, the first row is not scrolled and the next two are. After ClearLog
// the first new row is again not scrolled, and with autoscroll off no row is.
TEST_F(MonitorEngineTest, RowsScrollIntoViewFromTheSecondPosition) {
    settings.m_iMaxLogLineListCtrl = 2;
    std::vector<bool> scrolled;
    for (int i = 0; i < 3; ++i) {
        engine.ProcessTelegram(Received(FourBsFrame()));
        scrolled.push_back(observer.rows.back().scrollIntoView);
    }
    engine.ClearLog();
    engine.ShowInfo("x");
    scrolled.push_back(observer.rows.back().scrollIntoView);
    settings.m_bAutoscrollLog = 0;
    engine.ShowInfo("y");
    scrolled.push_back(observer.rows.back().scrollIntoView);
    EXPECT_EQ(scrolled, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(MonitorEngineTest, ClearingCommands) {
    engine.ProcessTelegram(Received(FourBsFrame()));
    engine.OnReceiveError(607);

    // ClearLog keeps the numbering: 1 was already used, so the next row is 2.
    engine.ClearLog(); // numbering goes on
    engine.ProcessTelegram(Received(FourBsFrame()));
    EXPECT_EQ(observer.rows.back().cells[monitor::LOG_COL_NR], "2");

    // Statistics are dropped and a note is written to the log, while numbering continues to 3.
    engine.ClearLogWindowAndStatistics(); // numbering goes on, statistics gone
    EXPECT_TRUE(engine.Statistics().Entries().empty());
    EXPECT_EQ(log.written.back(), "\nCleared all statistical information!\n");
    engine.ProcessTelegram(Received(FourBsFrame()));
    EXPECT_EQ(observer.rows.back().cells[monitor::LOG_COL_NR], "3");

    // Numbering restarts at 1, and the single statistics entry is kept.
    engine.ClearLogWindow(); // numbering restarts, statistics stay
    EXPECT_EQ(engine.Statistics().Entries().size(), 1u);
    engine.ProcessTelegram(Received(FourBsFrame()));
    EXPECT_EQ(observer.rows.back().cells[monitor::LOG_COL_NR], "1");

    observer.events.clear();
    log.open = false; // nothing is noted in a closed file
    const std::size_t written = log.written.size();
    // ClearAll produces exactly these four events in this order, writes nothing to the closed
    // file, resets the error counters and the raw-overflow icon, and empties the statistics.
    // Numbering restarts, so the next row is 1.
    engine.ClearAll();
    EXPECT_EQ(observer.events, (std::vector<std::string>{"clear stat", "clear log",
                                                         "offer log file clear", "status bar"}));
    EXPECT_EQ(log.written.size(), written);
    EXPECT_EQ(engine.ErrorCounters().Sum(), 0u);
    EXPECT_FALSE(engine.IsStatusIconOn(monitor::STATUS_ICON_RAW_OVERFLOW));
    EXPECT_TRUE(engine.Statistics().Entries().empty());
    engine.ProcessTelegram(Received(FourBsFrame()));
    EXPECT_EQ(observer.rows.back().cells[monitor::LOG_COL_NR], "1");
}

TEST_F(MonitorEngineTest, ClearAllResetsTheOverflowFlags) {
    settings.m_iMaxStatLineListCtrl = 1;
    engine.ApplyStatLineLimit();
    log.writeResults = {monitor::kLogExcelOverflow, monitor::kLogWriteFailed};
    engine.ProcessTelegram(Received(FourBsFrame(1)));
    engine.ProcessTelegram(Received(FourBsFrame(2)));
    ASSERT_NE(engine.StatFlags(), 0u);
    ASSERT_TRUE(engine.ExcelOverflow() && engine.LogWriteError());
    // ClearAll resets the statistics flags and both log flags. It also resets the icons, so the
    // next write failure turns icon 2 on once again.
    engine.ClearAll();
    EXPECT_EQ(engine.StatFlags(), 0u);
    EXPECT_FALSE(engine.ExcelOverflow());
    EXPECT_FALSE(engine.LogWriteError());
    // The icons were reset with the bar, so the next failure shows again.
    log.writeResults = {monitor::kLogWriteFailed};
    observer.events.clear();
    engine.ProcessTelegram(Received(FourBsFrame(1)));
    EXPECT_EQ(Count("icon 2 on"), 1);
}

TEST_F(MonitorEngineTest, ConnectSetsUpTheStatusBarAndModuleType) {
    // A sync error before connecting gives a non-zero error sum. After the clock is reset,
    // NeedsNewLogFile is true.
    engine.ProcessTelegram(Broken(TelegramStructure::ERR_SYNC, {0}, 1));
    clock.Set(0);
    EXPECT_TRUE(engine.NeedsNewLogFile());
    // Connecting clears the error counters and the error icon, selects the named module type (id
    // 2), and writes the clock time as the start time with one status-bar event.
    engine.OnConnected("XTRLAB (transrceiver for laboratory)");
    EXPECT_TRUE(engine.IsConnected());
    EXPECT_FALSE(engine.NeedsNewLogFile());
    EXPECT_EQ(engine.CurrentModuleType().m_id, 2u);
    EXPECT_EQ(engine.ErrorCounters().Sum(), 0u);
    EXPECT_EQ(observer.LastText(monitor::STATUS_START_TIME), "13.01.2010 - 09:45:27");
    EXPECT_FALSE(engine.IsStatusIconOn(monitor::STATUS_ICON_ERRORS));
    EXPECT_EQ(Count("status bar with start"), 1);

    // An unknown name keeps the current type.
    EXPECT_FALSE(engine.SelectModuleType("Transceiver"));
    EXPECT_EQ(engine.CurrentModuleType().m_id, 2u);
}

TEST_F(MonitorEngineTest, DisconnectAppendsTheErrorSummaryAndFooter) {
    engine.OnConnected("Transceiver/Receiver");
    // One length error before disconnecting appears as 1 in the count and as E_LEN=1 in the flag
    // list of the summary.
    engine.ProcessTelegram(Broken(TelegramStructure::ERR_LENGTH, {0xA5, 0x5A, 0x00}, 4));
    FakeDialogs dialogs;
    EXPECT_EQ(engine.OnDisconnected("/dev/ttyUSB0", "first\nsecond",
                                    "\nFilter                  : \n", dialogs),
              monitor::kLogWriteOk);
    EXPECT_FALSE(engine.IsConnected());
    // The footer gives the module type, the port, the filter text exactly as passed, and the
    // comments; every comment line after the first is indented to the value column.
    EXPECT_EQ(log.flushedText,
              "\n No. of receiving errors\t: 1 \n Receiving error flags   : |E_BDY=0| E_SYN=0| "
              "E_LEN=1| E_ORW=0| E_CHK=0  "
              "\nReceiver Type           : Transceiver/Receiver\n"
              "Com port                : /dev/ttyUSB0\n"
              "\nFilter                  : \n\n"
              "Comments                : first\n                          second\n\n");
    EXPECT_TRUE(dialogs.messages.empty());

    // The second disconnect meets a successful write followed by a failed one. It returns the
    // failure, shows exactly one message and raises the write-error flag.
    log.writeResults = {monitor::kLogWriteOk, monitor::kLogWriteFailed};
    EXPECT_EQ(engine.OnDisconnected("p", "", "", dialogs), monitor::kLogWriteFailed);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "CRITICAL ERROR: Log file '/logs/CorvaneLog.txt' can't be "
                                        "opened! The comment's couldn't be saved.");
    EXPECT_EQ(dialogs.messages[0].caption, "CRITICAL ERROR MODUL LOG");
    EXPECT_TRUE(engine.LogWriteError());
}

TEST_F(MonitorEngineTest, PluginLinesCountInTheNumbering) {
    engine.ProcessTelegram(Received(FourBsFrame()));
    std::string number;
    // After one radio line the counter is 1, which is odd, so the plug-in line gets 0xD2FAFA and
    // number 2. The next row is numbered 3 and scrolled into view.
    EXPECT_EQ(engine.AddExternalLine(0, number), 0xD2FAFAu); // counter 1 is odd
    EXPECT_EQ(number, "2");
    engine.ProcessTelegram(Received(FourBsFrame()));
    EXPECT_EQ(observer.rows.back().cells[monitor::LOG_COL_NR], "3");
    EXPECT_TRUE(observer.rows.back().scrollIntoView);
}

TEST_F(MonitorEngineTest, OtherTextsGoToTheLogFileAfterTheLines) {
    engine.ProcessTelegram(Received(FourBsFrame(), 250));
    log.flushResult = monitor::kLogExcelOverflow;
    // The row's pending file line is flushed first, followed by the text. The flush result is
    // returned, and this Excel overflow raises the overflow flag.
    EXPECT_EQ(engine.AppendToLog("****** TViolation ******\n"), monitor::kLogExcelOverflow);
    EXPECT_TRUE(engine.ExcelOverflow());
    EXPECT_EQ(log.flushedText, observer.rows[0].fileLine + "****** TViolation ******\n");

    // The summary input takes the folder and name as given, plus the counter (1), the time of the
    // last reception (250) and the list's lines.
    const monitor::StatSummaryInput input = engine.SummaryInput("/logs/", "CorvaneLog.txt");
    EXPECT_EQ(input.logFolder, "/logs/");
    EXPECT_EQ(input.logFileName, "CorvaneLog.txt");
    EXPECT_EQ(input.lineCounter, 1.0);
    EXPECT_EQ(input.lastReception, monitortest::At(250));
    EXPECT_EQ(input.lines.size(), 1u);
}

// The lines reach the real writer, which turns them into CSV; each tick leaves them in
// the file.
TEST(MonitorEngineLogFile, WritesCsvLinesThroughTheLogFileWriter) {
    monitortest::TempFolder folder;
    CSettingsStore settings(folder.File("Corvane.ini"), folder.Path());
    settings.m_bFileExcel = 1;
    settings.m_sLogValueSeparator = ";";
    settings.m_sLogFilePath = folder.Path() + "/";
    settings.m_bShowErrorMessages = 1;
    CLogFile file(settings);
    // The file must open before the sink and engine write through it.
    ASSERT_EQ(file.Open(true, false), CLogFile::LOG_OK);
    monitor::CLogFileSink sink(file);
    FakeClock clock;
    FakeObserver observer;
    CMonitorEngine engine(clock, settings, sink, observer);

    FakeSource source;
    source.queue.push_back(Received(FourBsFrame()));
    source.queue.push_back(Broken(TelegramStructure::ERR_SYNC, {0x00, 0x11, 0x22}, 4));
    engine.Poll(source);
    // With ';' as the separator, the radio line loses its padding. The error line keeps the commas
    // its CSV text already carries, and both lines are in the file after one Poll.
    EXPECT_EQ(monitortest::TempFolder::Read(file.GetFullPath()),
              "1;2010.01.13;09:45:27;123;07;1800001;08280B80;00;NA;4F;OK;0.000;0.0000;0.000;RRT;\n"
              "error;2010.01.13;09:45:27,123;The_sync_bytes_of_SERIAL_TELEGRAM_were_incorectly_"
              "received,,,,;00;FAIL,,,;00;11;22;00;\n");
    EXPECT_FALSE(engine.LogWriteError());
}

} // namespace
