/*
 * Tests how a lost serial port and its return are reported. CPortGapText builds the log lines and
 * status texts from the times and the port path, and computes the gap between two times across
 * dates, never below zero. CMonitorEngine, connected through fake clock, sink and observer, writes
 * one row for a loss and one for a return. A loss reported again, or a return reported again, adds
 * nothing. Each line also goes to the log file right after the telegrams before it, unless the
 * sink is closed.
 */
#include "monitor/MonitorEngine.h"
#include "monitor/PortGapText.h"

#include "support/PipelineFakes.h"

#include <gtest/gtest.h>

namespace {

using monitortest::FakeClock;
using monitortest::FakeLogSink;
using monitortest::FakeObserver;
using monitortest::FakeSource;
using monitortest::FourBsFrame;
using monitortest::Received;

// A fixed day in December 2026; day can be raised to 18 to test the step over midnight.
SYSTEMTIME At(WORD hour, WORD minute, WORD second, WORD ms, WORD day = 17) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

TEST(PortGapTextTest, LinesAndStatusTexts) {
    using monitor::CPortGapText;
    EXPECT_EQ(CPortGapText::LostLine(At(9, 5, 7, 42), "/dev/ttyUSB0"),
              "****** Port lost at : 17.12.2026 - 09:05:07,042 (/dev/ttyUSB0), reconnecting "
              "******\n");
    EXPECT_EQ(CPortGapText::EndLine(At(9, 5, 7, 42), "/dev/ttyUSB0"),
              "****** Port lost at : 17.12.2026 - 09:05:07,042 (/dev/ttyUSB0), receiving ended "
              "******\n");
    // The gap is 09:06:10.002 − 09:05:07.042 = 62.960 s.
    EXPECT_EQ(CPortGapText::BackLine(At(9, 5, 7, 42), At(9, 6, 10, 2), "/dev/ttyUSB0"),
              "****** Port back at : 17.12.2026 - 09:06:10,002 (/dev/ttyUSB0), gap: 62.960 [s] "
              "******\n");
    // Over midnight, and a clock set back during the gap gives no negative gap.
    EXPECT_NE(
        CPortGapText::BackLine(At(23, 59, 59, 500), At(0, 0, 1, 0, 18), "p").find("gap: 1.500 [s]"),
        std::string::npos);
    // The return comes an hour "before" the loss; the gap is held at 0.000.
    EXPECT_NE(CPortGapText::BackLine(At(10, 0, 0, 0), At(9, 0, 0, 0), "p").find("gap: 0.000 [s]"),
              std::string::npos);
    EXPECT_EQ(CPortGapText::LostStatus(At(9, 5, 7, 42)), "Port lost 09:05:07, reconnecting");
    EXPECT_EQ(CPortGapText::BackStatus(At(9, 6, 10, 2)), "Port back 09:06:10");
}

class PortGapEngineTest : public testing::Test {
protected:
    void SetUp() override { engine.OnConnected("Transceiver/Receiver"); }

    FakeClock clock;
    // Paths under /nonexistent; these tests check nothing about the settings file.
    CSettingsStore settings{"/nonexistent/Corvane.ini", "/nonexistent"};
    FakeLogSink log;
    FakeObserver observer;
    monitor::CMonitorEngine engine{clock, settings, log, observer};
};

TEST_F(PortGapEngineTest, OneLineEachWayInTheListAndTheFile) {
    FakeSource source;
    source.queue.push_back(Received(FourBsFrame(0x00A1B0C1)));
    engine.Poll(source);
    engine.OnPortLost(At(9, 5, 7, 42), "/tmp/module");
    engine.OnPortLost(At(9, 5, 8, 0), "/tmp/module"); // reported again: no second line
    EXPECT_TRUE(engine.IsPortLost());
    engine.OnPortBack(At(9, 5, 12, 42), "/tmp/module");
    engine.OnPortBack(At(9, 5, 13, 0), "/tmp/module");
    EXPECT_FALSE(engine.IsPortLost());

    // The telegram row, then one loss row and one return row, despite the duplicate calls.
    ASSERT_EQ(observer.rows.size(), 3u);
    EXPECT_EQ(observer.rows[1].cells[monitor::LOG_COL_PRODTYPE],
              "****** Port lost at : 17.12.2026 - 09:05:07,042 (/tmp/module), reconnecting ******");
    // The gap runs from the first loss report, 09:05:07.042, to the first return, 09:05:12.042:
    // 5.000 s.
    EXPECT_EQ(observer.rows[2].cells[monitor::LOG_COL_PRODTYPE],
              "****** Port back at : 17.12.2026 - 09:05:12,042 (/tmp/module), gap: 5.000 [s] "
              "******");
    // In the file after the telegram received before the loss, each sent at once.
    const std::string& file = log.flushedText;
    const std::size_t lost = file.find("****** Port lost at");
    const std::size_t back = file.find("****** Port back at");
    ASSERT_NE(lost, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(file.find("A1B0C1"), lost);
    EXPECT_LT(lost, back);
    // The second OnPortLost left no second line in the file.
    EXPECT_EQ(file.find("****** Port lost at", lost + 1), std::string::npos);
    EXPECT_EQ(observer.texts[monitor::STATUS_PORT_STATE],
              (std::vector<std::string>{"Port lost 09:05:07, reconnecting", "Port back 09:05:12"}));
}

TEST_F(PortGapEngineTest, WithoutALogFileOnlyTheListShowsTheGap) {
    // With the sink closed, the loss reaches only the list, and the missing file line does not
    // count as a write error.
    log.open = false;
    engine.OnPortLost(At(1, 2, 3, 4), "/dev/ttyUSB0");
    EXPECT_TRUE(log.written.empty());
    EXPECT_EQ(observer.rows.size(), 1u);
    EXPECT_FALSE(engine.LogWriteError());
}

} // namespace
