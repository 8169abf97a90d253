// A logger session that publishes to a real broker started on 127.0.0.1, fed by the module
// simulator on a pseudo-terminal: the site gets the telegrams the log file gets (the filter
// applies to both), with the decoder's values; a broker that goes away costs nothing
// within the queue bound, and what goes beyond is counted and told on the console.

#include "logger/LoggerSession.h"

#include "monitor/TelegramPublishSink.h"

#include "modulesim/ModuleSimulator.h"

#include "LoggerTestFiles.h"
#include "site/broker/SiteSubscriber.h"
#include "site/testing/TestBroker.h"
#include "support/ReplayLines.h"
#include "support/SiteCollector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testutil::BlockingFilter;
using testutil::Occurrences;
using testutil::ReadFile;

namespace {

using testutil::CountingLine;
using testutil::ReplayLine;

// Takes bits 8 to 15 of the data word. For m_data 0x00000300 this gives 3. The tests expect it to
// equal the counter n passed to CountingLine.
int CounterOf(const site::SiteTelegram& m) {
    return static_cast<int>(m.telegram.m_data >> 8 & 0xFF);
}

// Each test runs a real test broker, a subscriber that collects what the site hears, and, when
// asked, a module simulator replaying a file on a pseudo-terminal.
class LoggerPublishTest : public testing::Test {
protected:
    // The logger's settings file and log folder live in a fresh temporary folder. The logger
    // publishes to site "hall" as receiver "bench-3".
    void SetUp() override {
        char pattern[] = "/tmp/corvane-logger-publish-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n";
        options.settingsFile = (dir / "Corvane.ini").string();
        options.logDir = dir.string();
        // Failing to start the broker ends the test, printing the broker's log.
        ASSERT_TRUE(broker.Start()) << broker.Log();
        options.mqttUrl = broker.Url("hall");
        options.mqttReceiver = "bench-3";
        std::string error;
        // The subscriber connects with its own client name. The test waits until it is connected
        // so that no telegram published early is missed.
        site::ConnectionOptions view = site::Connection(broker, "hall", "logger-test-view");
        ASSERT_TRUE(subscriber.Start(view, &error)) << error;
        ASSERT_TRUE(site::Eventually([&] { return subscriber.Counters().connected; }));
    }
    void TearDown() override {
        // The subscriber is stopped before the folder goes, while the broker object is still
        // alive.
        subscriber.Stop();
        fs::remove_all(dir);
    }

    // Returns false if the simulator cannot start. On success, options.port points at the
    // simulator's device, so the session opens it in Prepare.
    bool StartSimulator(const std::string& replay) {
        std::ofstream(dir / "replay.txt") << replay;
        modulesim::SimulatorOptions simOptions;
        simOptions.mode = modulesim::ModuleMode::Replay;
        simOptions.replayFile = (dir / "replay.txt").string();
        // A short settle time after the logger connects before the replay begins.
        simOptions.connectSettle = 100ms;
        sim = std::make_unique<modulesim::ModuleSimulator>(simOptions);
        std::string error;
        if (!sim->start(&error))
            return false;
        options.port = sim->portPath();
        return true;
    }

    fs::path dir;
    logger::SLoggerOptions options;
    std::unique_ptr<modulesim::ModuleSimulator> sim;
    std::ostringstream errors;
    site::TestBroker broker;
    // collector must be declared before subscriber, which is built from collector.Handlers().
    // Members are built in declaration order and destroyed in reverse, so the handlers outlive the
    // subscriber.
    site::SiteCollector collector;
    site::CSiteSubscriber subscriber{collector.Handlers()};
};

TEST_F(LoggerPublishTest, ABadPublishingSettingEndsTheRunBeforeAnythingIsReceived) {
    // Written with the password "secret-9", then made readable by all with 0644.
    std::ofstream(dir / "credentials") << "site-user\nsecret-9\n";
    ::chmod((dir / "credentials").c_str(), 0644);
    // A device that does not exist: the run must stop at the publishing settings before the port
    // matters.
    options.port = (dir / "no-module").string();
    options.mqttCredentials = (dir / "credentials").string();
    logger::CLoggerSession session(options, errors, nullptr, false);
    // Prepare refuses with EXIT_USAGE and creates no publisher.
    EXPECT_EQ(session.Prepare(), logger::EXIT_USAGE);
    EXPECT_EQ(session.Publishing(), nullptr);
    EXPECT_NE(errors.str().find("corvane-logger: the credentials file " +
                                (dir / "credentials").string() + " may be read by other users"),
              std::string::npos)
        << errors.str();
    // The password from the file must not reach the console.
    EXPECT_EQ(errors.str().find("secret-9"), std::string::npos);
}

TEST_F(LoggerPublishTest, TheSiteGetsWhatTheLogFileGetsWithTheDecodedValues) {
    std::string replay;
    // Ten rounds, each with one A1B002 and one A1B001 telegram carrying counter n. Only the first
    // telegram has a zero delay.
    for (int n = 0; n < 10; ++n)
        replay += CountingLine(n == 0 ? 0 : 20, 0x00A1B002, n) + CountingLine(5, 0x00A1B001, n);
    ASSERT_TRUE(StartSimulator(replay));
    // Blocks A1B001, so the log and the site should both get only A1B002.
    std::ofstream(dir / "filter.txt") << BlockingFilter("0xA1B001");
    options.filterFile = (dir / "filter.txt").string();
    logger::CLoggerSession session(options, errors, nullptr, false);
    // The seam for the profile decoder: whatever it finds goes out with the telegram.
    session.SetValueDecoder([](const TelegramStructure::BasicTelegram& t) {
        return std::vector<site::DecodedValue>{
            {"Counter", static_cast<double>(t.m_data >> 8 & 0xFF), "pcs"}};
    });
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    ASSERT_NE(session.Publishing(), nullptr);
    bool delivered = false;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    // Run stops when the predicate returns true. Here that is once the replay is over, all 20
    // received telegrams are counted (before the filter), ten were offered for publishing, and
    // nothing is still queued. After 30 s it gives up, and delivered then stays false.
    const int code = session.Run([&] {
        // Until the broker has everything the replay brought.
        const site::PublisherCounters c = session.PublishCounters();
        delivered =
            sim->replayFinished() && session.Telegrams() == 20 && c.offered >= 10 && c.queued == 0;
        return delivered || std::chrono::steady_clock::now() > giveUp;
    });
    EXPECT_EQ(code, logger::EXIT_DONE) << errors.str();
    ASSERT_TRUE(delivered);
    // Ten published means only the A1B002 telegrams went out, matching the log.
    EXPECT_EQ(session.PublishCounters().published, 10u) << "the filtered-out sender too";

    const std::string log = ReadFile(session.LogFilePath());
    // Ten log rows for the allowed sender and none for the blocked one.
    EXPECT_EQ(Occurrences(log, "|   A1B002 |"), 10u) << log;
    EXPECT_EQ(Occurrences(log, "|   A1B001 |"), 0u) << log;
    // The last status being offline shows that the session stopped and said so before the test
    // reads the collector.
    ASSERT_TRUE(collector.WaitUntil([](const site::SiteCollector& c) {
        return c.Telegrams().size() >= 10 && !c.Statuses().empty() && !c.Statuses().back().online;
    })) << errors.str();
    const std::vector<site::SiteTelegram> heard = collector.TelegramsOf("bench-3");
    ASSERT_EQ(heard.size(), 10u);
    for (std::size_t n = 0; n < heard.size(); ++n) {
        EXPECT_EQ(heard[n].telegram.m_id, 0x00A1B002u);
        EXPECT_EQ(CounterOf(heard[n]), static_cast<int>(n));
        // Sequence numbers start at 1 and rise by one per published telegram, so the n-th heard
        // carries n + 1.
        EXPECT_EQ(heard[n].sequence, n + 1);
        ASSERT_EQ(heard[n].values.size(), 1u);
        // The decoder's value arrives with each telegram. For the fourth telegram (n = 3) it is
        // {"Counter", 3, "pcs"}.
        EXPECT_EQ(heard[n].values[0],
                  (site::DecodedValue{"Counter", static_cast<double>(n), "pcs"}));
    }
    // The logger stopped cleanly: its last word is "offline", and it told of its connection
    // on the console.
    EXPECT_EQ(collector.Statuses().back().receiver, "bench-3");
    EXPECT_NE(errors.str().find("corvane-logger: broker: connected to " + options.mqttUrl +
                                " as bench-3\n"),
              std::string::npos)
        << errors.str();
    // The subscriber refused none of the messages it received.
    EXPECT_EQ(subscriber.Counters().rejected, 0u);
}

// Takes the telegrams the engine hands its publish sink, in place of the logger's sink.
class CTelegramTap final : public monitor::ITelegramPublishSink {
public:
    // Begin always succeeds. Publish records only the sender ID, and End does nothing.
    bool Begin(std::string*) override { return true; }
    void Publish(const TelegramStructure::BasicTelegram& telegram) override {
        ids.push_back(telegram.m_id);
    }
    void End() override {}
    std::vector<DWORD> ids;
};

TEST_F(LoggerPublishTest, TheSiteHearsOnlyWhatTheEnginesSinkIsHandedAfterTheFilter) {
    std::string replay;
    for (int n = 0; n < 5; ++n)
        replay += CountingLine(n == 0 ? 0 : 20, 0x00A1B002, n) + CountingLine(5, 0x00A1B001, n);
    ASSERT_TRUE(StartSimulator(replay));
    std::ofstream(dir / "filter.txt") << BlockingFilter("0xA1B001");
    options.filterFile = (dir / "filter.txt").string();
    logger::CLoggerSession session(options, errors, nullptr, false);
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    // The logger's own sink still begins and ends (its status goes out), but the engine
    // hands the telegrams to the tap: no other way may lead them to the site.
    CTelegramTap tap;
    // Swapped in after Prepare. From here the engine hands filtered telegrams to the tap instead
    // of the logger's sink.
    session.Engine().SetPublishSink(&tap);
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    EXPECT_EQ(session.Run([&] {
        return (sim->replayFinished() && session.Telegrams() == 10) ||
               std::chrono::steady_clock::now() > giveUp;
    }),
              logger::EXIT_DONE)
        << errors.str();
    EXPECT_EQ(session.Telegrams(), 10u);
    // Five telegrams, all from A1B002: the tap sees only what passed the filter.
    EXPECT_EQ(tap.ids, std::vector<DWORD>(5, 0x00A1B002u)) << "the blocked sender never";
    ASSERT_TRUE(collector.WaitUntil([](const site::SiteCollector& c) {
        return !c.Statuses().empty() && !c.Statuses().back().online;
    })) << errors.str();
    EXPECT_EQ(collector.Statuses().back().receiver, "bench-3");
    // Nothing reaches the site and nothing is offered to the publisher, although the status still
    // goes out. So no path other than the engine's sink leads telegrams to the broker.
    EXPECT_TRUE(collector.TelegramsOf("bench-3").empty());
    EXPECT_EQ(session.PublishCounters().offered, 0u);
}

TEST_F(LoggerPublishTest, TheProfileFileDecodesTheValuesOfATaughtInSender) {
    // A thermometer's teach-in (profile 07-02-05), then one reading.
    ASSERT_TRUE(StartSimulator(ReplayLine(0, 0x00A1B007, 0x08280B80) +
                               ReplayLine(20, 0x00A1B007, 0x00008008)));
    // SHIPPED_PROFILES is the profile file path given to the build. With it, the session decodes
    // the values of a sender once it has seen the sender's teach-in.
    options.mqttProfiles = SHIPPED_PROFILES;
    logger::CLoggerSession session(options, errors, nullptr, false);
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    EXPECT_EQ(session.Run([&] {
        return (sim->replayFinished() && session.Telegrams() == 2 &&
                session.PublishCounters().queued == 0) ||
               std::chrono::steady_clock::now() > giveUp;
    }),
              logger::EXIT_DONE)
        << errors.str();
    ASSERT_TRUE(collector.WaitUntil([](const site::SiteCollector& c) {
        return c.Telegrams().size() >= 2;
    })) << errors.str();
    const std::vector<site::SiteTelegram> heard = collector.TelegramsOf("bench-3");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].values.empty()) << "a teach-in carries no reading";
    ASSERT_EQ(heard[1].values.size(), 1u);
    EXPECT_EQ(heard[1].values[0].name, "Temperature");
    EXPECT_EQ(heard[1].values[0].unit, "°C");
    // The expected temperature is 40 × 127 / 255, about 19.92 °C, compared to within 1e-9.
    EXPECT_NEAR(heard[1].values[0].value, 40.0 * (255 - 0x80) / 255, 1e-9);
}

TEST_F(LoggerPublishTest, AProfileFileNamedButUnreadableEndsTheRunBeforeAnythingIsReceived) {
    // As in the first test, a missing device. The unreadable profile file must end the run in
    // Prepare first.
    options.port = (dir / "no-module").string();
    options.mqttProfiles = (dir / "no-profiles.xml").string();
    logger::CLoggerSession session(options, errors, nullptr, false);
    EXPECT_EQ(session.Prepare(), logger::EXIT_USAGE);
    EXPECT_NE(errors.str().find("corvane-logger: --mqtt-profiles: the profile file \"" +
                                options.mqttProfiles + "\" cannot be read"),
              std::string::npos)
        << errors.str();
}

TEST_F(LoggerPublishTest, ABrokerAwayCostsNothingWithinTheBoundAndTheRestIsCountedAndTold) {
    // One telegram, a pause in which the broker goes away, then 20 more while it is away.
    std::string replay = CountingLine(0, 0x00A1B002, 0);
    for (int n = 1; n <= 20; ++n)
        replay += CountingLine(n == 1 ? 3000 : 20, 0x00A1B002, n);
    ASSERT_TRUE(StartSimulator(replay));
    // A bound of five queued telegrams, so most of the 20 sent while the broker is away are
    // dropped.
    options.mqttQueue = 5;
    logger::CLoggerSession session(options, errors, nullptr, false);
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    // FIRST waits for the first delivery, AWAY for all 21 to be received with the broker stopped,
    // BACK for the reconnect and an empty queue, and DONE ends the run.
    enum { FIRST, AWAY, BACK, DONE } phase = FIRST;
    std::uint64_t before = 0; // delivered before the broker went away: 1 unless delayed
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    const int code = session.Run([&] {
        const site::PublisherCounters c = session.PublishCounters();
        // before is usually 1, but keeps the actual count if delivery ran late.
        if (phase == FIRST && c.published >= 1 && c.queued == 0) {
            before = c.published;
            broker.Stop();
            phase = AWAY;
        } else if (phase == AWAY && sim->replayFinished() && session.Telegrams() == 21) {
            EXPECT_TRUE(broker.Start()) << broker.Log();
            phase = BACK;
        } else if (phase == BACK && c.connected && c.queued == 0) {
            phase = DONE;
        }
        return phase == DONE || std::chrono::steady_clock::now() > giveUp;
    });
    EXPECT_EQ(code, logger::EXIT_DONE) << errors.str();
    ASSERT_EQ(phase, DONE) << errors.str();

    const std::uint64_t kept = 5;
    // With before = 1 and five kept, 21 − 1 − 5 = 15 telegrams are dropped, and 6 are published in
    // all.
    const std::uint64_t dropped = 21 - before - kept;
    const site::PublisherCounters counters = session.PublishCounters();
    EXPECT_EQ(counters.published, before + kept);
    EXPECT_EQ(counters.dropped, dropped);
    const std::string text = errors.str();
    // The full queue is reported once, not once per dropped telegram.
    EXPECT_EQ(Occurrences(text, "corvane-logger: broker: the outbound queue is full (5 telegrams "
                                "wait for the broker)"),
              1u)
        << text;
    // The drop count is reported once, with its total.
    EXPECT_EQ(Occurrences(text, "corvane-logger: broker: " + std::to_string(dropped) +
                                    " telegrams dropped while the outbound queue was full\n"),
              1u)
        << text;
    // The site got what was delivered before and the five the queue kept, in order.
    ASSERT_TRUE(collector.WaitUntil([&](const site::SiteCollector& c) {
        // Waits for what was delivered before plus the five the queue kept. Only these reach the
        // site.
        return c.Telegrams().size() >= before + kept;
    })) << text;
    const std::vector<site::SiteTelegram> heard = collector.TelegramsOf("bench-3");
    ASSERT_EQ(heard.size(), before + kept);
    // The counters run 0, 1, 2 … without gaps, so the kept telegrams are the oldest ones, sent in
    // order, and the later ones were dropped.
    for (std::size_t n = 0; n < heard.size(); ++n)
        EXPECT_EQ(CounterOf(heard[n]), static_cast<int>(n)) << "kept in order";
}

} // namespace
