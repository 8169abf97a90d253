// Receivers publish to a real broker started by the test; one subscriber follows the site.

#include "site/broker/SitePublisher.h"
#include "site/broker/SiteSubscriber.h"
#include "site/payload/SitePayloadCodec.h"
#include "site/testing/TestBroker.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

// environ is passed to posix_spawn, so the probe runs with this test's environment.
extern char** environ;

namespace {

using site::CSitePublisher;
using site::CSiteSubscriber;
using site::Eventually;
using site::SiteCollector;
using site::TestBroker;

// The foreign-payload test spells its topics out with this site name, as corvane/plant-7/....
constexpr const char* kSite = "plant-7";

// The telegram number `n` of receiver `r`: its data counts, its time is one the receiving
// thread would never stamp (so that a kept time stamp shows).
TelegramStructure::BasicTelegram Numbered(int r, DWORD n) {
    SYSTEMTIME time = site::Time(2026, 1, 2, 3, 0, 0, 0);
    // Minute, second and millisecond come from n; for example, n = 61234 gives minute 1, second 1
    // and millisecond 234. ExpectInOrder compares only second and millisecond.
    time.wMinute = static_cast<WORD>(n / 60000 % 60);
    time.wSecond = static_cast<WORD>(n / 1000 % 60);
    time.wMilliseconds = static_cast<WORD>(n % 1000);
    // The sender id puts receiver r 16 bits up and n % 4 in the low bits; for example, r = 3 and n
    // = 5 give 0x01030001.
    return site::Sensor(0x01000000u | DWORD(r) << 16 | (n % 4), n, time);
}

// The default queue limit of 10000 is above the 2000 telegrams a test publishes per receiver, so
// none should be dropped.
site::PublisherOptions Publisher(const TestBroker& broker, const std::string& receiver,
                                 size_t queueLimit = 10000) {
    site::PublisherOptions options;
    options.connection = site::Connection(broker, kSite);
    options.receiver = receiver;
    options.queueLimit = queueLimit;
    options.statisticsInterval = std::chrono::milliseconds(200);
    return options;
}

// Checks that `receiver`'s telegrams arrived complete, once each and in order: data 0..n-1,
// sequence 1..n, with the receiver's own time stamps.
void ExpectInOrder(const SiteCollector& collector, const std::string& receiver, int r,
                   DWORD count) {
    const auto telegrams = collector.TelegramsOf(receiver);
    ASSERT_EQ(telegrams.size(), count) << receiver;
    for (DWORD n = 0; n < count; ++n) {
        const auto& message = telegrams[n];
        // Sequences start at 1, so telegram n has sequence n + 1.
        ASSERT_EQ(message.sequence, n + 1) << receiver;
        ASSERT_EQ(message.telegram.m_data, std::int64_t(n)) << receiver;
        const auto expected = Numbered(r, n);
        ASSERT_EQ(message.telegram.m_id, expected.m_id);
        ASSERT_EQ(message.telegram.m_time.wSecond, expected.m_time.wSecond);
        ASSERT_EQ(message.telegram.m_time.wMilliseconds, expected.m_time.wMilliseconds);
    }
}

// SetUp connects the subscriber before any test publishes, so every telegram can be expected.
// TearDown sets the time zone back to UTC0.
class SitePublishSubscribeTest : public ::testing::Test {
protected:
    void SetUp() override {
        site::UseTimeZone();
        ASSERT_TRUE(broker.Start()) << broker.Log();
        std::string error;
        ASSERT_TRUE(subscriber.Start(site::Connection(broker, kSite, "view-test"), &error))
            << error;
        ASSERT_TRUE(Eventually([&] { return subscriber.Counters().connected; }));
    }
    void TearDown() override { site::UseTimeZone("UTC0"); }

    TestBroker broker;
    SiteCollector collector;
    CSiteSubscriber subscriber{collector.Handlers()};
};

// The two publishers run on their own threads at the same time. Each receiver's stream must stay
// complete and ordered although the two interleave at the subscriber.
TEST_F(SitePublishSubscribeTest, EveryTelegramOfTwoReceiversArrivesInOrderWithItsReceiver) {
    site::LogLines logA, logB;
    CSitePublisher floor1(Publisher(broker, "floor-1"), logA.Sink());
    CSitePublisher floor2(Publisher(broker, "floor-2"), logB.Sink());
    std::string error;
    ASSERT_TRUE(floor1.Start(&error)) << error;
    ASSERT_TRUE(floor2.Start(&error)) << error;

    constexpr DWORD kCount = 2000;
    auto run = [](CSitePublisher* publisher, int r) {
        for (DWORD n = 0; n < kCount; ++n)
            publisher->Publish(Numbered(r, n));
    };
    std::thread one(run, &floor1, 1);
    std::thread two(run, &floor2, 2);
    one.join();
    two.join();

    // Waits for the combined count; ExpectInOrder then asserts each receiver's exact count, so
    // extra or duplicate telegrams also fail.
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        return c.Telegrams().size() >= 2 * kCount;
    })) << "received "
        << subscriber.Counters().telegrams;
    ExpectInOrder(collector, "floor-1", 1, kCount);
    ExpectInOrder(collector, "floor-2", 2, kCount);
    EXPECT_EQ(subscriber.Counters().rejected, 0u);
    EXPECT_EQ(subscriber.Counters().missed, 0u);
    EXPECT_EQ(floor1.Counters().dropped + floor2.Counters().dropped, 0u);

    // Each receiver announced itself; a clean stop says "offline".
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        int online = 0;
        for (const auto& s : c.Statuses())
            online += s.online ? 1 : 0;
        return online >= 2;
    }));
    floor1.Stop();
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        return !c.Statuses().empty() && !c.Statuses().back().online &&
               c.Statuses().back().receiver == "floor-1";
    }));
}

TEST_F(SitePublishSubscribeTest, StatisticsTellEachSendersCount) {
    site::LogLines log;
    CSitePublisher publisher(Publisher(broker, "wing-b"), log.Sink());
    std::string error;
    ASSERT_TRUE(publisher.Start(&error)) << error;
    for (DWORD n = 0; n < 10; ++n)
        publisher.Publish(Numbered(3, n)); // senders n % 4: 3, 3, 2, 2 telegrams
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        return !c.Statistics().empty() && c.Statistics().back().published == 10;
    }));
    // n = 9 is the last telegram with n % 4 = 1, and its millisecond is 9 (n % 1000), which is the
    // value expected of senders[1].
    const site::SiteStatistics statistics = collector.Statistics().back();
    EXPECT_EQ(statistics.receiver, "wing-b");
    ASSERT_EQ(statistics.senders.size(), 4u);
    EXPECT_EQ(statistics.senders[0].id, 0x01030000u);
    EXPECT_EQ(statistics.senders[0].telegrams, 3u);
    EXPECT_EQ(statistics.senders[3].telegrams, 2u);
    EXPECT_EQ(statistics.senders[1].last.wMilliseconds, 9);
    EXPECT_EQ(statistics.dropped, 0u);
}

// A raw client publishes six payloads the subscriber must reject: non-JSON text, a truncated
// payload, schema 2, a valid payload under another receiver's topic, an empty status and binary
// statistics. A valid telegram follows them.
TEST_F(SitePublishSubscribeTest, ForeignAndBrokenPayloadsAreCountedAndSkippedWithOneLineEach) {
    // Quiet ignores every client event; the raw client is used only to publish.
    class Quiet : public site::IMosquittoEvents {
        void OnConnect(bool, const std::string&) override {}
        void OnDisconnect(bool) override {}
        void OnPublished(int) override {}
        void OnMessage(std::string_view, std::string_view) override {}
    } quiet;
    site::CMosquittoClient rogue(&quiet);
    std::string error;
    ASSERT_TRUE(rogue.Start(site::Connection(broker, kSite, "rogue"), std::nullopt, &error));

    site::SiteTelegram good{"rogue", 1, Numbered(9, 0), {}, std::nullopt};
    const std::string valid = site::CSitePayloadCodec::EncodeTelegram(good);
    // Replaces exactly the 10 characters of "schema":1 with "schema":2 and leaves the rest of the
    // valid payload unchanged.
    const std::string wrongSchema =
        std::string(valid).replace(valid.find("\"schema\":1"), 10, "\"schema\":2");
    const struct {
        const char* topic;
        std::string payload;
    } bad[] = {
        {"corvane/plant-7/rogue/telegram", "<telegram/>"},
        {"corvane/plant-7/rogue/telegram", valid.substr(0, valid.size() / 2)},
        {"corvane/plant-7/rogue/telegram", wrongSchema},
        {"corvane/plant-7/other/telegram", valid}, // names another receiver
        {"corvane/plant-7/rogue/status", "{}"},
        {"corvane/plant-7/rogue/statistics", std::string("\0\xff", 2)},
    };
    for (const auto& b : bad) {
        int id = 0;
        // Only Refused fails here; any other result counts as sent to the broker.
        ASSERT_NE(rogue.Publish(b.topic, b.payload, false, &id, &error),
                  site::CMosquittoClient::PublishResult::Refused);
    }
    int id = 0;
    // Published last; its arrival is what the test waits for before counting rejections.
    rogue.Publish("corvane/plant-7/rogue/telegram", valid, false, &id, &error);

    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) { return !c.Telegrams().empty(); }));
    EXPECT_EQ(collector.Telegrams().size(), 1u);
    // Each bad payload must give one rejection and one "skipped a message" log line, six of each.
    EXPECT_EQ(subscriber.Counters().rejected, std::size(bad));
    size_t skipped = 0;
    for (const std::string& line : collector.Log())
        skipped += line.starts_with("skipped a message on corvane/plant-7/") ? 1 : 0;
    EXPECT_EQ(skipped, std::size(bad));
    rogue.Stop();
}

// The probe connects, publishes one telegram and sleeps until it is killed. SIGKILL gives it no
// clean stop, so the offline status cannot come from the probe itself.
TEST_F(SitePublishSubscribeTest, AReceiverThatVanishesIsReportedOfflineByTheBroker) {
    // A receiver in its own process, killed without a goodbye.
    std::vector<std::string> arguments = {SITE_PROBE_PROGRAM, broker.Url(kSite), "attic"};
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Reaper kills and reaps the probe on every way out of the test, including a failed ASSERT
    // that returns early.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } reaper{pid};
    // The test waits for the probe's online status and then its telegram, so the probe is
    // connected and publishing before it is killed.
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        for (const auto& s : c.Statuses())
            if (s.receiver == "attic" && s.online)
                return true;
        return false;
    })) << "the probe never came online";
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) { return !c.Telegrams().empty(); }))
        << broker.Log();
    ::kill(pid, SIGKILL);
    // The last status must be attic going offline, which can only follow the kill.
    ASSERT_TRUE(collector.WaitUntil([](const SiteCollector& c) {
        return !c.Statuses().empty() && c.Statuses().back().receiver == "attic" &&
               !c.Statuses().back().online;
    }));
}

} // namespace
