// End to end through a real broker: two receivers publish, the site is opened as a port of
// the library and its telegrams run through the monitor engine, which names each line's
// receiver and tells which receivers hear each sender.

#include "SitePortFixture.h"
#include "linkwell/Linkwell.h"
#include "linkwell/PortSchemes.h"
#include "monitor/LinkwellTelegramSource.h"
#include "monitor/MonitorEngine.h"
#include "site/broker/SitePublisher.h"
#include "site/port/SitePortScheme.h"
#include "site/testing/TestBroker.h"
#include "support/PipelineFakes.h"
#include "support/RecordingTarget.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using site::CSitePublisher;
using site::TestBroker;
using TelegramStructure::BasicTelegram;

constexpr UINT kTelegramMessage = 0x8004;
constexpr UINT kErrorMessage = 0x8003;
constexpr DWORD kShared = 0x01000100;    // heard by both receivers
constexpr DWORD kSouthOnly = 0x01000200; // heard by the south receiver only

// The `n`-th telegram of `id` as a receiver heard it: at 09:<minute>:00 plus n ms.
BasicTelegram Heard(DWORD id, int minute, DWORD n) {
    SYSTEMTIME time = site::Time(2025, 11, 10, 9, minute, 0, 0);
    time.wSecond = static_cast<WORD>(n / 1000);
    time.wMilliseconds = static_cast<WORD>(n % 1000);
    return site::Sensor(id, n, time);
}

using SiteMonitorTest = site::SitePortFixture;

TEST_F(SiteMonitorTest, EveryLineNamesItsReceiverAndTheStatisticsWhoHearsEachSender) {
    CLinkwell link;
    ASSERT_TRUE(link.InitDevice("Serial"));
    ASSERT_TRUE(link.Open(broker.Url("hall"), nullptr));
    testutil::RecordingTarget target;
    ASSERT_TRUE(link.StartReceivingTelegrams(&target, 10000, kTelegramMessage, kErrorMessage));

    auto north = Receiver("north");
    auto south = Receiver("south");
    constexpr DWORD kCount = 100;
    for (DWORD n = 0; n < kCount; ++n) {
        north->Publish(Heard(kShared, 1, n));
        south->Publish(Heard(kShared, 2, n));
        south->Publish(Heard(kSouthOnly, 2, n));
    }
    ASSERT_TRUE(target.waitFor(kTelegramMessage, 3 * kCount, std::chrono::seconds(30)))
        << target.count(kTelegramMessage);
    link.StopReceivingTelegrams(TRUE);

    monitortest::FakeClock clock;
    CSettingsStore settings("/nonexistent/Corvane.ini", "/nonexistent");
    settings.m_iMaxStatLineListCtrl = 100;
    monitortest::FakeLogSink file;
    monitortest::FakeObserver observer;
    monitor::CMonitorEngine engine(clock, settings, file, observer);
    monitor::CLinkwellTelegramSource source(link);
    engine.Drain(source);
    link.Close();

    ASSERT_EQ(observer.rows.size(), 3 * kCount);
    EXPECT_TRUE(engine.ShowsReceivers());
    // In order per receiver and sender, each with its receiver's name and time stamp.
    std::map<std::pair<std::string, DWORD>, DWORD> next;
    for (const monitor::LogRow& row : observer.rows) {
        ASSERT_TRUE(row.receiver == "north" || row.receiver == "south") << row.receiver;
        const auto id = static_cast<DWORD>(std::stoul(row.cells[monitor::LOG_COL_ID], nullptr, 16));
        ASSERT_TRUE(id == kShared || (id == kSouthOnly && row.receiver == "south"))
            << row.receiver << " " << id;
        DWORD& expected = next[{row.receiver, id}];
        ASSERT_EQ(std::stoul(row.cells[monitor::LOG_COL_DATA], nullptr, 16), expected);
        const std::string minute = row.receiver == "north" ? "01" : "02";
        char time[48];
        std::snprintf(time, sizeof time, "09:%s:%02u.%03u", minute.c_str(), expected / 1000,
                      expected % 1000);
        ASSERT_EQ(row.cells[monitor::LOG_COL_TIME], time);
        const std::string tail = "|RRT| " + row.receiver + " |\n";
        ASSERT_EQ(row.fileLine.substr(row.fileLine.size() - tail.size()), tail);
        ++expected;
    }

    const monitor::StatEntry* shared = engine.Statistics().FindEntry(0x07, kShared, 0x00);
    const monitor::StatEntry* southOnly = engine.Statistics().FindEntry(0x07, kSouthOnly, 0x00);
    ASSERT_TRUE(shared && southOnly);
    std::map<std::string, double> heard;
    for (const monitor::ReceiverCount& r : shared->m_heardBy)
        heard[r.name] = r.count;
    EXPECT_EQ(heard, (std::map<std::string, double>{{"north", kCount}, {"south", kCount}}));
    ASSERT_EQ(southOnly->m_heardBy.size(), 1u);
    EXPECT_EQ(southOnly->m_heardBy[0].name, "south");
    EXPECT_EQ(southOnly->m_heardBy[0].count, kCount);
}

} // namespace
