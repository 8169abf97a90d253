// The monitor engine with the site publish sink, against a real broker started by the test:
// what passes the filter reaches the site, with the values of taught-in senders.
#include "site/publish/SitePublishSink.h"

#include "monitor/MonitorEngine.h"
#include "site/publish/SitePublishSettings.h"

#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"
#include "support/PipelineFakes.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using site::CSitePublishSink;
using site::Eventually;
using site::SiteCollector;

constexpr const char* kSite = "plant";
constexpr DWORD THERMOMETER = 0x0180A1B2;
constexpr DWORD BLOCKED = 0x01800002;
constexpr DWORD STRANGER = 0x00ABCDEF;
constexpr DWORD TEACH_IN_07_02_05 = 0x08280B80;
constexpr DWORD DATA_0X80 = 0x00008008; // DB1 0x80, learn bit set

constexpr const char* PROFILES = R"(<?xml version="1.0" encoding="UTF-8"?>
<profiles>
  <org value="0x07" name="4BS Telegram">
    <func value="0x02" name="Temperature Sensor">
      <type value="0x05" name="Range 0 to +40 °C">
        <data name="Temperature" idx="1" size="1">
          <linear min="255" max="0" units="°C"><range min="0" max="40"/></linear>
        </data>
      </type>
    </func>
  </org>
</profiles>
)";

TelegramStructure::BasicTelegram Sensor(DWORD id, DWORD data, int second) {
    return site::Sensor(id, data, site::Time(2026, 3, 4, 10, 20, second, 250));
}

class SitePublishSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        site::UseTimeZone();
        ASSERT_TRUE(broker.Start()) << broker.Log();
        std::string error;
        ASSERT_TRUE(subscriber.Start(site::Connection(broker, kSite, "view-test"), &error))
            << error;
        ASSERT_TRUE(Eventually([&] { return subscriber.Counters().connected; }));
        settings.m_bFileExcel = 0;
        observer.dialogsActive = true;
        engine.SetPublishSink(&sink);
    }
    void TearDown() override {
        engine.SetPublishSink(nullptr);
        site::UseTimeZone("UTC0");
    }
    void Store(const std::string& address, const std::string& credentials = {}) {
        site::SSitePublishSettings stored;
        stored.enabled = true;
        stored.address = address;
        stored.receiver = "desk";
        stored.queueLimit = 100;
        stored.credentialsFile = credentials;
        ASSERT_TRUE(stored.ToStore(settings));
    }

    site::TestBroker broker;
    SiteCollector collector;
    site::CSiteSubscriber subscriber{collector.Handlers()};

    monitortest::TempFolder folder;
    std::string profileFile = folder.Write("profiles.xml", PROFILES);
    CSettingsStore settings{folder.File("Corvane.ini"), folder.Path()};
    monitortest::FakeClock clock;
    monitortest::FakeLogSink log;
    monitortest::FakeObserver observer;
    monitor::CMonitorEngine engine{clock, settings, log, observer};
    site::LogLines lines;
    CSitePublishSink sink{settings, profileFile, lines.Sink()};
};

TEST_F(SitePublishSinkTest, TelegramsAfterTheFilterArePublishedWithTheValuesOfTaughtInSenders) {
    monitor::CTelegramFilter& filter = engine.Statistics().Filter();
    filter.SetCriterion(0, monitor::FILTER_COL_ID, BLOCKED, true);
    filter.m_bEnabled = 1;
    filter.m_bBlock = 1;
    Store(broker.Url(kSite));
    std::string error;
    ASSERT_TRUE(sink.Begin(&error)) << error;
    ASSERT_TRUE(sink.IsPublishing());

    engine.ProcessTelegram(Sensor(THERMOMETER, TEACH_IN_07_02_05, 1));
    engine.ProcessTelegram(Sensor(BLOCKED, TEACH_IN_07_02_05, 2));
    engine.ProcessTelegram(Sensor(BLOCKED, DATA_0X80, 3));
    engine.ProcessTelegram(Sensor(THERMOMETER, DATA_0X80, 4));
    engine.ProcessTelegram(Sensor(STRANGER, DATA_0X80, 5));
    ASSERT_EQ(observer.rows.size(), 3u) << "the log shows what passed the filter";

    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        return c.Telegrams().size() >= 3;
    })) << lines.Lines().size();
    const auto telegrams = collector.TelegramsOf("desk");
    ASSERT_EQ(telegrams.size(), 3u);
    const std::vector<DWORD> ids{telegrams[0].telegram.m_id, telegrams[1].telegram.m_id,
                                 telegrams[2].telegram.m_id};
    EXPECT_EQ(ids, (std::vector<DWORD>{THERMOMETER, THERMOMETER, STRANGER}));
    EXPECT_TRUE(telegrams[0].values.empty()) << "a teach-in carries no values";
    ASSERT_EQ(telegrams[1].values.size(), 1u);
    EXPECT_EQ(telegrams[1].values[0].name, "Temperature");
    EXPECT_EQ(telegrams[1].values[0].unit, "°C");
    EXPECT_NEAR(telegrams[1].values[0].value, 40.0 * (255 - 0x80) / 255, 1e-6);
    EXPECT_TRUE(telegrams[2].values.empty()) << "a sender never taught in";
    EXPECT_EQ(telegrams[1].telegram.m_time.wSecond, 4) << "the receive time is kept";
    EXPECT_EQ(telegrams[1].telegram.m_time.wMilliseconds, 250);
    EXPECT_EQ(sink.Counters()->published, 3u);

    // Disconnecting says "offline" for the receiver, without the caller waiting for it.
    sink.End();
    EXPECT_FALSE(sink.IsPublishing());
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        return !c.Statuses().empty() && !c.Statuses().back().online &&
               c.Statuses().back().receiver == "desk";
    }));
    sink.WaitStopped();
    EXPECT_EQ(lines.CountContaining("Site publishing: connected to"), 1u);

    // Nothing goes out between End and the next Begin.
    engine.ProcessTelegram(Sensor(THERMOMETER, DATA_0X80, 6));
    EXPECT_FALSE(sink.Counters());
}

TEST_F(SitePublishSinkTest, UnusableSettingsKeepPublishingOffWithAClearReason) {
    const std::string shared = folder.Write("credentials.txt", "engineer\nsecret\n");
    std::filesystem::permissions(shared, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    const struct {
        std::string address;
        std::string credentials;
        const char* reason;
    } cases[] = {
        {"mqtt//127.0.0.1/plant", "", "mqtt:// or mqtts://"},
        {broker.Url(kSite), shared, "may be read by other users"},
    };
    for (const auto& c : cases) {
        Store(c.address, c.credentials);
        std::string error;
        EXPECT_FALSE(sink.Begin(&error));
        EXPECT_EQ(error.rfind("Site publishing stays off: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
        EXPECT_FALSE(sink.IsPublishing());
        engine.ProcessTelegram(Sensor(THERMOMETER, DATA_0X80, 1));
    }
    EXPECT_EQ(observer.rows.size(), 2u) << "receiving goes on";

    // Switched off: Begin succeeds and publishes nothing.
    site::SSitePublishSettings off = site::SSitePublishSettings::FromStore(settings);
    off.enabled = false;
    ASSERT_TRUE(off.ToStore(settings));
    std::string error;
    EXPECT_TRUE(sink.Begin(&error)) << error;
    EXPECT_FALSE(sink.IsPublishing());
}

TEST_F(SitePublishSinkTest, WithoutAProfileFileTelegramsGoOutWithoutValuesAndTheLogSaysSo) {
    CSitePublishSink noProfiles{settings, folder.File("missing.xml"), lines.Sink()};
    engine.SetPublishSink(&noProfiles);
    Store(broker.Url(kSite));
    std::string error;
    ASSERT_TRUE(noProfiles.Begin(&error)) << error;
    engine.ProcessTelegram(Sensor(THERMOMETER, TEACH_IN_07_02_05, 1));
    engine.ProcessTelegram(Sensor(THERMOMETER, DATA_0X80, 2));
    ASSERT_TRUE(
        collector.WaitUntil([](const SiteCollector& c) { return c.Telegrams().size() >= 2; }));
    EXPECT_TRUE(collector.TelegramsOf("desk")[1].values.empty());
    EXPECT_EQ(lines.CountContaining("missing.xml\" cannot be read; telegrams are published "
                                    "without decoded values"),
              1u);
    engine.SetPublishSink(&sink);
}

} // namespace
