// The broker settings the documentation gives a site (docs/site-broker.conf), against the
// broker's own defaults: a viewer that is away while the receivers go on publishing gets
// every telegram back with the site's settings; with the defaults the broker drops what
// goes beyond its small queue, and the viewer counts and reports the gap instead of
// passing over it in silence.

#include "site/broker/SitePublisher.h"
#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using site::CSitePublisher;
using site::CSiteSubscriber;
using site::Eventually;
using site::SiteCollector;
using site::TestBroker;

constexpr const char* kSite = "plant-4";
// More than the broker's default queue of 1,000 messages a client.
constexpr DWORD kWhileAway = 3000;

TelegramStructure::BasicTelegram Numbered(DWORD n) {
    SYSTEMTIME time = site::Time(2026, 3, 4, 5, 0, 0, 0);
    time.wSecond = static_cast<WORD>(n / 1000 % 60);
    time.wMilliseconds = static_cast<WORD>(n % 1000);
    return site::Sensor(0x01800000u | (n % 5), n, time);
}

std::string SiteSettings() {
    std::ifstream file(SITE_BROKER_SETTINGS_FILE);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TestBroker::Options Settings(const std::string& lines) {
    TestBroker::Options options;
    options.roomyQueues = false; // the broker's defaults, changed only by `lines`
    options.extraConfiguration = lines;
    return options;
}

// One receiver publishes telegram 0 while the viewer follows, kWhileAway telegrams while
// the viewer is away, and one more once it is back.
struct AwayRun {
    std::vector<site::SiteTelegram> telegrams;
    site::SubscriberCounters counters;
    std::vector<std::string> viewerLog;
};

void RunViewerAway(TestBroker& broker, AwayRun* run) {
    ASSERT_TRUE(broker.Start()) << broker.Log();
    SiteCollector collector;
    CSiteSubscriber viewer(collector.Handlers());
    const auto viewerConnection = site::Connection(broker, kSite, "view-settings");
    std::string error;
    ASSERT_TRUE(viewer.Start(viewerConnection, &error)) << error;
    ASSERT_TRUE(Eventually([&] { return viewer.Counters().connected; }));

    site::PublisherOptions options;
    options.connection = site::Connection(broker, kSite);
    options.receiver = "hall";
    options.queueLimit = kWhileAway + 10;
    CSitePublisher publisher(options, nullptr);
    ASSERT_TRUE(publisher.Start(&error)) << error;
    ASSERT_TRUE(Eventually([&] { return publisher.Counters().connected; }));

    // The first telegram arriving shows the viewer's subscription is in place.
    DWORD n = 0;
    publisher.Publish(Numbered(n++));
    ASSERT_TRUE(
        collector.WaitUntil([](const SiteCollector& c) { return c.Telegrams().size() == 1; }));
    viewer.Stop();

    for (; n <= kWhileAway; ++n)
        ASSERT_EQ(publisher.Publish(Numbered(n)), CSitePublisher::Outcome::Published);
    ASSERT_TRUE(publisher.WaitUntilDelivered(std::chrono::seconds(30)));

    ASSERT_TRUE(viewer.Start(viewerConnection, &error)) << error;
    ASSERT_TRUE(Eventually([&] { return viewer.Counters().connected; }));
    ASSERT_TRUE(publisher.WaitUntilDelivered(std::chrono::seconds(30)));
    // The last one, after all the broker kept: whatever it dropped shows as a gap before it.
    const DWORD last = n;
    ASSERT_EQ(publisher.Publish(Numbered(last)), CSitePublisher::Outcome::Published);
    ASSERT_TRUE(collector.WaitUntil([&](const SiteCollector& c) {
        return !c.Telegrams().empty() && c.Telegrams().back().telegram.m_data == last;
    })) << "received "
        << viewer.Counters().telegrams;
    viewer.Stop();
    publisher.Stop();
    run->telegrams = collector.Telegrams();
    run->counters = viewer.Counters();
    run->viewerLog = collector.Log();
}

TEST(SiteBrokerSettingsTest, WithTheSiteSettingsAViewerThatWasAwayGetsEveryTelegramInOrder) {
    const std::string settings = SiteSettings();
    ASSERT_NE(settings.find("max_queued_messages"), std::string::npos);
    TestBroker broker(Settings(settings));
    AwayRun run;
    ASSERT_NO_FATAL_FAILURE(RunViewerAway(broker, &run));

    ASSERT_EQ(run.telegrams.size(), kWhileAway + 2);
    for (DWORD i = 0; i < run.telegrams.size(); ++i) {
        ASSERT_EQ(run.telegrams[i].sequence, i + 1);
        ASSERT_EQ(run.telegrams[i].telegram.m_data, std::int64_t(i));
    }
    EXPECT_EQ(run.counters.missed, 0u);
    EXPECT_EQ(run.counters.duplicates, 0u);
}

TEST(SiteBrokerSettingsTest, WithTheBrokersDefaultsTheViewerCountsAndReportsWhatTheBrokerDropped) {
    TestBroker broker(Settings(""));
    AwayRun run;
    ASSERT_NO_FATAL_FAILURE(RunViewerAway(broker, &run));

    const std::uint64_t offered = kWhileAway + 2;
    ASSERT_LT(run.telegrams.size(), offered);
    // The broker keeps the oldest and drops the newest, so the gap is seen once the last
    // telegram comes (the counters are those since the viewer came back).
    EXPECT_GT(run.counters.missed, 0u);
    EXPECT_EQ(run.telegrams.size() + run.counters.missed, offered);
    // What arrived is in order, with the telegram's own number.
    for (size_t i = 1; i < run.telegrams.size(); ++i)
        ASSERT_GT(run.telegrams[i].sequence, run.telegrams[i - 1].sequence);
    for (const site::SiteTelegram& telegram : run.telegrams)
        ASSERT_EQ(telegram.sequence, std::uint64_t(telegram.telegram.m_data) + 1);
    const std::string gap = std::to_string(run.counters.missed) +
                            " telegrams of receiver hall are missing (dropped by the receiver or "
                            "lost)";
    EXPECT_EQ(std::count(run.viewerLog.begin(), run.viewerLog.end(), gap), 1) << gap;
}

} // namespace
