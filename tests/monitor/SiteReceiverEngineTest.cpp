// Telegrams of a site (relayed from several receivers) carry their receiver's name: their
// log lines and statistics name it; telegrams of a plain port keep their formats.

#include "monitor/LogFile.h"
#include "monitor/LogFileSink.h"
#include "monitor/MonitorEngine.h"
#include "monitor/StatisticsReport.h"

#include "support/PipelineFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <string>
#include <utility>

namespace {

using monitor::CMonitorEngine;
using monitortest::FakeClock;
using monitortest::FakeObserver;
using monitortest::FourBsFrame;
using monitortest::Received;
using TelegramStructure::BasicTelegram;

// Hands out telegrams with the receiver that heard each, as the library's buffer does for
// a site port.
class SiteSource final : public monitor::ITelegramSource {
public:
    // Pairs of telegram and receiver name, handed out front first; the tests fill it completely
    // before calling Poll.
    std::deque<std::pair<BasicTelegram, std::string>> queue;

    // count gets the queue size before the pop, so it includes the telegram being handed out:
    // three queued gives 3, then 2, then 1, and 0 with false once the queue is empty. The receiver
    // is copied into m_receiver before pop_front, because the pair it came from is destroyed by
    // the pop.
    bool Take(BasicTelegram& out, UINT& count) override {
        count = static_cast<UINT>(queue.size());
        if (queue.empty())
            return false;
        out = queue.front().first;
        m_receiver = queue.front().second;
        queue.pop_front();
        return true;
    }
    // Names the receiver of the telegram last taken, and keeps that name after the queue runs
    // empty; before the first Take it is an empty string.
    const std::string& Receiver() const override { return m_receiver; }

private:
    // Owned here so that the reference returned by Receiver stays valid after its queue entry is
    // gone.
    std::string m_receiver;
};

// One expected log line per format: an empty receiver stands for a plain port, csv and rawBytes
// switch the matching settings, and fileText is the whole file expected after one telegram.
struct LineCase {
    const char* what;
    const char* receiver;
    bool csv;
    bool rawBytes;
    const char* fileText;
};

class SiteLogLine : public testing::TestWithParam<LineCase> {};

// Through the real log file writer, so that the CSV conversion is part of what is checked.
TEST_P(SiteLogLine, NamesTheReceiverOnlyForASite) {
    const LineCase& c = GetParam();
    monitortest::TempFolder folder;
    // The settings file and the log folder both sit in the temporary folder, so the log file
    // written by CLogFile can be read back and is removed with the folder.
    CSettingsStore settings(folder.File("Corvane.ini"), folder.Path());
    settings.m_bFileExcel = c.csv ? 1 : 0;
    settings.m_bFileAddSerialProtocolToLogFile = c.rawBytes ? 1 : 0;
    settings.m_sLogValueSeparator = ";";
    settings.m_sLogFilePath = folder.Path() + "/";
    CLogFile file(settings);
    // ASSERT stops the test here, because with an unopened file the comparison below would fail
    // for an unrelated reason.
    ASSERT_EQ(file.Open(true, false), CLogFile::LOG_OK);
    monitor::CLogFileSink sink(file);
    FakeClock clock;
    FakeObserver observer;
    CMonitorEngine engine(clock, settings, sink, observer);

    SiteSource source;
    // A single default frame is enough: the cases differ only in receiver name and settings, so
    // any change in the line comes from those.
    source.queue.emplace_back(Received(FourBsFrame()), c.receiver);
    engine.Poll(source);

    // The file is compared whole, so the expected line must be the only text the log file gets in
    // these settings.
    EXPECT_EQ(monitortest::TempFolder::Read(file.GetFullPath()), c.fileText);
    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].receiver, c.receiver) << "the list shows the name as heard";
    // An empty name makes a plain port: "" gives false, "floor-1" gives true.
    const bool site = *c.receiver != '\0';
    // For a site the engine turns its receiver columns on, and the observer must hear about it
    // exactly once, even though only one telegram was polled.
    EXPECT_EQ(engine.ShowsReceivers(), site);
    EXPECT_EQ(std::count(observer.events.begin(), observer.events.end(), "receiver columns"),
              site ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SiteLogLine,
    testing::Values(
        LineCase{"plain port, text", "", false, false,
                 "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                 "|  4F  |  OK  |   0.000 |   0.0000 |   0.000 |RRT|\n"},
        LineCase{"plain port, CSV", "", true, false,
                 "1;2010.01.13;09:45:27;123;07;1800001;08280B80;00;NA;4F;OK;0.000;0.0000;0.000;"
                 "RRT;\n"},
        LineCase{"plain port, raw bytes", "", false, true,
                 "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                 "|  4F  |  OK  |   0.000 |   0.0000 |   0.000 "
                 "|RRT|A5|5A|0B|07|08|28|0B|80|01|80|00|01|00|4F|\n"},
        LineCase{"site, text", "floor-1", false, false,
                 "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                 "|  4F  |  OK  |   0.000 |   0.0000 |   0.000 |RRT| floor-1 |\n"},
        LineCase{"site, CSV", "floor-1", true, false,
                 "1;2010.01.13;09:45:27;123;07;1800001;08280B80;00;NA;4F;OK;0.000;0.0000;0.000;"
                 "RRT;floor-1;\n"},
        LineCase{"site, raw bytes after the receiver", "floor-1", false, true,
                 "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                 "|  4F  |  OK  |   0.000 |   0.0000 |   0.000 "
                 "|RRT| floor-1 |A5|5A|0B|07|08|28|0B|80|01|80|00|01|00|4F|\n"},
        LineCase{"site, a name with a cell separator and blanks stays one cell", "wing b|2", true,
                 false,
                 "1;2010.01.13;09:45:27;123;07;1800001;08280B80;00;NA;4F;OK;0.000;0.0000;0.000;"
                 "RRT;wing_b_2;\n"}),
    [](const testing::TestParamInfo<LineCase>& param) {
        // The test name is built from the description, with every character that is not a letter
        // or digit turned into '_': "plain port, text" becomes "plain_port__text". The cast to
        // unsigned char keeps std::isalnum defined for negative char values.
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Members are initialised in declaration order, so engine must stay last: it is built from clock,
// settings, log and observer. The settings paths point nowhere, and this fixture never writes a
// log file; FakeLogSink takes the lines.
class SiteStatistics : public testing::Test {
protected:
    FakeClock clock;
    CSettingsStore settings{"/nonexistent/Corvane.ini", "/nonexistent"};
    monitortest::FakeLogSink log;
    FakeObserver observer;
    CMonitorEngine engine{clock, settings, log, observer};
};

// Two receivers hear sender A, one of them also hears sender B.
TEST_F(SiteStatistics, EachSenderListsTheReceiversThatHearIt) {
    // Two sender IDs that differ only in their last digit, so each gets its own statistics entry.
    constexpr DWORD kA = 0x01800001;
    constexpr DWORD kB = 0x01800002;
    SiteSource source;
    // Telegrams at 100, 130, 200 and 1100 ms: A is heard by floor-1 twice and by floor-2 once, B
    // only by floor-2.
    source.queue.emplace_back(Received(FourBsFrame(kA), 100), "floor-1");
    source.queue.emplace_back(Received(FourBsFrame(kA), 130), "floor-2");
    source.queue.emplace_back(Received(FourBsFrame(kB), 200), "floor-2");
    source.queue.emplace_back(Received(FourBsFrame(kA), 1100), "floor-1");
    engine.Poll(source);

    const monitor::StatEntry* a = engine.Statistics().FindEntry(0x07, kA, 0x00);
    const monitor::StatEntry* b = engine.Statistics().FindEntry(0x07, kB, 0x00);
    ASSERT_TRUE(a && b);
    // m_heardBy keeps the order in which receivers first heard the sender, not an alphabetical or
    // count order: floor-1 at 100 ms comes before floor-2 at 130 ms.
    ASSERT_EQ(a->m_heardBy.size(), 2u);
    EXPECT_EQ(a->m_heardBy[0].name, "floor-1");
    EXPECT_EQ(a->m_heardBy[0].count, 2);
    EXPECT_EQ(a->m_heardBy[1].name, "floor-2");
    EXPECT_EQ(a->m_heardBy[1].count, 1);
    ASSERT_EQ(b->m_heardBy.size(), 1u);
    EXPECT_EQ(b->m_heardBy[0].name, "floor-2");

    // One line per sender, A first; its receivers cell joins "name (count)" pairs with ", ".
    const auto& lines = engine.StatLines().Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].receivers, "floor-1 (2), floor-2 (1)");
    EXPECT_EQ(lines[1].receivers, "floor-2 (1)");
    // The window got the text with the last change of each line.
    EXPECT_EQ(observer.statLines.back().second.receivers, "floor-1 (2), floor-2 (1)");

    // The summary table of a site gains a "Heard by (telegrams)" column after Flag, filled with
    // the same text as the line's receivers cell.
    const std::string summary =
        monitor::CStatisticsReport::BuildStatSummary(engine.SummaryInput("/logs/", "x.txt"));
    EXPECT_NE(summary.find("|  Flag  | Heard by (telegrams)|\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("| floor-1 (2), floor-2 (1)|\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("| floor-2 (1)|\n"), std::string::npos) << summary;
}

// FakeSource hands out telegrams without receiver names, so the engine must keep the plain
// formats.
TEST_F(SiteStatistics, APlainPortKeepsItsStatisticsAndSummary) {
    monitortest::FakeSource source;
    source.queue.push_back(Received(FourBsFrame(), 100));
    source.queue.push_back(Received(FourBsFrame(), 1100));
    engine.Poll(source);

    // Two telegrams from the same default sender make one line, whose receivers text stays empty.
    ASSERT_EQ(engine.StatLines().Lines().size(), 1u);
    EXPECT_TRUE(engine.StatLines().Lines()[0].receivers.empty());
    EXPECT_TRUE(engine.Statistics().Entries()[0].m_heardBy.empty());
    EXPECT_FALSE(engine.ShowsReceivers());
    const std::string summary =
        monitor::CStatisticsReport::BuildStatSummary(engine.SummaryInput("/logs/", "x.txt"));
    // No receiver column: the header ends at "Flag" and its second row at "Overflow".
    EXPECT_EQ(summary.find("Heard by"), std::string::npos);
    EXPECT_NE(summary.find("|  Flag  |\n"), std::string::npos);
    EXPECT_NE(summary.find("|Overflow|\n"), std::string::npos);
}

} // namespace
