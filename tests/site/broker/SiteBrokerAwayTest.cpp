// The broker goes away mid-run and comes back with its persistence: the receiver keeps its
// telegrams up to its queue bound, and what goes beyond is counted and reported.

#include "site/broker/SitePublisher.h"
#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using site::CSitePublisher;
using site::CSiteSubscriber;
using site::Eventually;
using site::SiteCollector;
using site::TestBroker;

constexpr const char* kSite = "plant-9";

// Telegram n carries data n and one of three sender ids (n % 3), and its time comes from n. For
// example, n = 1234 gives second 1 and millisecond 234.
TelegramStructure::BasicTelegram Numbered(DWORD n) {
    SYSTEMTIME time = site::Time(2026, 3, 4, 5, 0, 0, 0);
    time.wSecond = static_cast<WORD>(n / 1000 % 60);
    time.wMilliseconds = static_cast<WORD>(n % 1000);
    return site::Sensor(0x01800000u | (n % 3), n, time);
}

// SetUp starts the broker and a subscriber to the site and waits until the subscriber is
// connected, so nothing a test publishes can precede the subscription. TearDown sets the time zone
// back to UTC0.
class SiteBrokerAwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        site::UseTimeZone();
        ASSERT_TRUE(broker.Start()) << broker.Log();
        std::string error;
        ASSERT_TRUE(subscriber.Start(site::Connection(broker, kSite, "view-away"), &error))
            << error;
        ASSERT_TRUE(Eventually([&] { return subscriber.Counters().connected; }));
    }
    void TearDown() override { site::UseTimeZone("UTC0"); }

    // The 200 ms statistics interval lets statistics messages reach the collector within a test.
    // log.Sink gathers the publisher's log lines for the CountContaining checks.
    std::unique_ptr<CSitePublisher> StartPublisher(size_t queueLimit) {
        site::PublisherOptions options;
        options.connection = site::Connection(broker, kSite);
        options.receiver = "cellar";
        options.queueLimit = queueLimit;
        options.statisticsInterval = std::chrono::milliseconds(200);
        auto publisher = std::make_unique<CSitePublisher>(options, log.Sink());
        std::string error;
        EXPECT_TRUE(publisher->Start(&error)) << error;
        EXPECT_TRUE(Eventually([&] { return publisher->Counters().connected; }));
        return publisher;
    }

    // The broker goes away; returns once the publisher noticed.
    void StopBroker(const CSitePublisher& publisher) {
        broker.Stop();
        ASSERT_TRUE(Eventually([&] { return !publisher.Counters().connected; }));
    }

    TestBroker broker;
    SiteCollector collector;
    CSiteSubscriber subscriber{collector.Handlers()};
    site::LogLines log;
};

// 100 telegrams are delivered, about 300 are queued while the broker is away, and 100 more follow
// its return. All of them must arrive with sequence i + 1 and data i.
TEST_F(SiteBrokerAwayTest, TenSecondsWithoutTheBrokerLoseNothingWithinTheBound) {
    auto publisher = StartPublisher(1000);
    DWORD n = 0;
    for (; n < 100; ++n)
        publisher->Publish(Numbered(n));
    ASSERT_TRUE(publisher->WaitUntilDelivered(std::chrono::seconds(10)));

    StopBroker(*publisher);
    // Ten seconds of a receiver hearing 30 telegrams a second.
    const auto away = std::chrono::steady_clock::now();
    // At one telegram per 33 ms, ten seconds give about 300 telegrams, well under the bound of
    // 1000, so none may be dropped.
    while (std::chrono::steady_clock::now() - away < std::chrono::seconds(10)) {
        publisher->Publish(Numbered(n++));
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    const DWORD whileAway = n - 100;
    // Each telegram published since the broker stopped waits in the queue, so queued equals that
    // count.
    EXPECT_EQ(publisher->Counters().queued, whileAway);
    ASSERT_TRUE(broker.Start()) << broker.Log();
    for (const DWORD end = n + 100; n < end; ++n)
        publisher->Publish(Numbered(n));

    const DWORD total = n;
    ASSERT_TRUE(collector.WaitUntil([&](const SiteCollector& c) {
        return c.Telegrams().size() >= total;
    })) << "received "
        << subscriber.Counters().telegrams << " of " << total;
    const auto telegrams = collector.TelegramsOf("cellar");
    ASSERT_EQ(telegrams.size(), total);
    for (DWORD i = 0; i < total; ++i) {
        // Sequences run 1, 2, 3 without a gap across the outage, so telegrams queued while away
        // keep their numbers.
        ASSERT_EQ(telegrams[i].sequence, i + 1);
        ASSERT_EQ(telegrams[i].telegram.m_data, std::int64_t(i));
    }
    EXPECT_EQ(publisher->Counters().dropped, 0u);
    EXPECT_EQ(subscriber.Counters().missed, 0u);
    EXPECT_EQ(log.CountContaining("dropped"), 0u);
    // The lost connection is logged once, not once per reconnect attempt.
    EXPECT_EQ(log.CountContaining("lost the connection to the broker"), 1u);
}

// With a bound of 50 and 87 offered, the first 50 are queued and the other 37 return Dropped.
// There must be one log line when the queue fills and one summary line with the count when a
// telegram fits again.
TEST_F(SiteBrokerAwayTest, BeyondTheBoundExactlyTheCountedTelegramsAreDroppedAndReported) {
    constexpr size_t kBound = 50;
    constexpr DWORD kOffered = 87;
    auto publisher = StartPublisher(kBound);
    StopBroker(*publisher);

    DWORD dropped = 0;
    for (DWORD n = 0; n < kOffered; ++n)
        dropped += publisher->Publish(Numbered(n)) == CSitePublisher::Outcome::Dropped ? 1 : 0;
    EXPECT_EQ(dropped, kOffered - kBound);
    EXPECT_EQ(publisher->Counters().dropped, kOffered - kBound);
    EXPECT_EQ(publisher->Counters().queued, kBound);
    EXPECT_EQ(log.CountContaining("the outbound queue is full (50 telegrams wait for the broker)"),
              1u);

    ASSERT_TRUE(broker.Start()) << broker.Log();
    ASSERT_TRUE(Eventually([&] { return publisher->Counters().connected; }));
    ASSERT_TRUE(publisher->WaitUntilDelivered(std::chrono::seconds(20)));
    // The next telegram that fits ends the episode with its count.
    EXPECT_EQ(publisher->Publish(Numbered(kOffered)), CSitePublisher::Outcome::Published);
    EXPECT_EQ(log.CountContaining("37 telegrams dropped while the outbound queue was full"), 1u);

    ASSERT_TRUE(collector.WaitUntil([&](const SiteCollector& c) {
        // The last statistics message must carry the dropped count of 37, so the subscriber also
        // learns of the drop through statistics.
        return c.Telegrams().size() >= kBound + 1 && !c.Statistics().empty() &&
               c.Statistics().back().dropped == kOffered - kBound;
    })) << "received "
        << subscriber.Counters().telegrams;
    const auto telegrams = collector.TelegramsOf("cellar");
    ASSERT_EQ(telegrams.size(), kBound + 1);
    for (size_t i = 0; i < kBound; ++i)
        EXPECT_EQ(telegrams[i].telegram.m_data, std::int64_t(i));
    // The telegram after the drop has sequence 88: the dropped ones still used sequences 51 to 87,
    // and that gap of 37 is what the subscriber counts as missed.
    EXPECT_EQ(telegrams.back().sequence, kOffered + 1);
    EXPECT_EQ(subscriber.Counters().missed, kOffered - kBound);
    bool gapReported = false;
    for (const std::string& line : collector.Log())
        gapReported |= line == "37 telegrams of receiver cellar are missing (dropped by the "
                               "receiver or lost)";
    EXPECT_TRUE(gapReported);
}

} // namespace
