// A site end to end: two module simulators, two corvane-logger programs publishing as
// "north" and "south" to one site on a real broker started on 127.0.0.1, and one view of
// the site through the library's mqtt:// port. The view gets every telegram of both, in
// order per receiver, with the receiver that heard it; a logger ended by SIGTERM leaves
// its status "offline" on the broker.

#include "ChildProgram.h"
#include "linkwell/Linkwell.h"
#include "linkwell/PortSchemes.h"
#include "site/broker/SiteSubscriber.h"
#include "site/port/SitePortScheme.h"
#include "site/testing/TestBroker.h"
#include "support/RecordingTarget.h"
#include "support/ReplayLines.h"
#include "support/SiteCollector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testutil::CChild;

namespace {

constexpr int kFrames = 150;
constexpr UINT kTelegramMessage = 0x8004;
constexpr UINT kErrorMessage = 0x8003;
constexpr DWORD kNorthSender = 0x00AA0001;
constexpr DWORD kSouthSender = 0x00BB0002;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// kFrames 4BS frames of one sender, 10 ms apart; the third data byte counts.
std::string Replay(DWORD id) {
    return testutil::CountingReplay(id, kFrames, 10);
}

// The telegrams of a logger's log file in short: "AA0001:5" (sender, counter).
std::vector<std::string> LoggedTelegrams(const fs::path& folder) {
    std::vector<std::string> events;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("CorvaneLog", 0) != 0)
            continue;
        const std::regex telegram(R"(\|\s+([0-9A-F]+) \| 00 00 ([0-9A-F]{2}) 08 \|)");
        std::istringstream lines(ReadFile(entry.path()));
        std::string line;
        std::smatch m;
        while (std::getline(lines, line))
            if (std::regex_search(line, m, telegram))
                events.push_back(m[1].str() + ":" +
                                 std::to_string(std::stoi(m[2].str(), nullptr, 16)));
    }
    return events;
}

// The telegrams of a site's log file in short, by the receiver each line names.
std::map<std::string, std::vector<std::string>> LoggedByReceiver(const fs::path& folder) {
    std::map<std::string, std::vector<std::string>> events;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("CorvaneLog", 0) != 0)
            continue;
        const std::regex telegram(
            R"(\|\s+([0-9A-F]+) \| 00 00 ([0-9A-F]{2}) 08 \|.*\|RRT\| (\S+) \|)");
        std::istringstream lines(ReadFile(entry.path()));
        std::string line;
        std::smatch m;
        while (std::getline(lines, line))
            if (std::regex_search(line, m, telegram))
                events[m[3].str()].push_back(m[1].str() + ":" +
                                             std::to_string(std::stoi(m[2].str(), nullptr, 16)));
    }
    return events;
}

std::string Short(DWORD id, std::int64_t data) {
    char text[32];
    std::snprintf(text, sizeof text, "%lX:%d", static_cast<unsigned long>(id),
                  static_cast<int>(data >> 8 & 0xFF));
    return text;
}

class LoggerSiteTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-logger-site-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_TRUE(broker.Start()) << broker.Log();
        ASSERT_TRUE(site::RegisterSitePortScheme(portLog.Sink()));
    }
    void TearDown() override {
        linkwell::UnregisterPortScheme("mqtt");
        linkwell::UnregisterPortScheme("mqtts");
        fs::remove_all(dir);
    }

    // A simulator replaying `sender` on the link dir/<name>; returns once it is ready.
    std::unique_ptr<CChild> StartSimulator(const std::string& name, DWORD sender) {
        std::ofstream(dir / (name + ".txt")) << Replay(sender);
        const fs::path out = dir / (name + "-sim.out");
        auto sim = std::make_unique<CChild>(
            std::vector<std::string>{CORVANE_MODULESIM, "--mode", "replay", "--replay",
                                     (dir / (name + ".txt")).string(), "--symlink",
                                     (dir / name).string(), "--quiet"},
            out.string());
        for (int i = 0; i < 250 && ReadFile(out).empty(); ++i)
            std::this_thread::sleep_for(20ms);
        return sim;
    }

    // A logger on dir/<name>, publishing as receiver `name`, its log in dir/<name>-log.
    std::unique_ptr<CChild> StartLogger(const std::string& name) {
        fs::create_directory(dir / (name + "-log"));
        return std::make_unique<CChild>(
            std::vector<std::string>{CORVANE_LOGGER, "--settings", (dir / "Corvane.ini").string(),
                                     "--port", (dir / name).string(), "--text", "--log-dir",
                                     (dir / (name + "-log")).string(), "--mqtt", broker.Url(kSite),
                                     "--mqtt-receiver", name},
            (dir / (name + "-logger.out")).string());
    }

    static constexpr const char* kSite = "tower";
    fs::path dir;
    site::TestBroker broker;
    site::LogLines portLog;
};

TEST_F(LoggerSiteTest, TheSiteViewGetsEveryTelegramOfBothLoggersInOrderWithTheirReceivers) {
    std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n";
    // The site as a port of the library, as Corvane's window opens it.
    CLinkwell view;
    ASSERT_TRUE(view.InitDevice("Serial"));
    ASSERT_TRUE(view.Open(broker.Url(kSite), nullptr)) << [&] {
        std::string text;
        view.FormatErrorMsg(view.GetError(), text);
        return text;
    }();
    testutil::RecordingTarget target;
    ASSERT_TRUE(view.StartReceivingTelegrams(&target, 10000, kTelegramMessage, kErrorMessage));
    // Beside it, a subscriber that shows which receiver sent what.
    site::SiteCollector names;
    site::CSiteSubscriber subscriber(names.Handlers());
    std::string error;
    ASSERT_TRUE(subscriber.Start(site::Connection(broker, kSite, "e2e-names"), &error)) << error;
    ASSERT_TRUE(site::Eventually([&] { return subscriber.Counters().connected; }));

    // And a logger whose port is the whole site: one log of both receivers.
    fs::create_directory(dir / "site-log");
    const auto subscriptions = [&] {
        const std::string log = broker.Log();
        std::size_t n = 0;
        for (std::size_t at = log.find("Sending SUBACK"); at != std::string::npos;
             at = log.find("Sending SUBACK", at + 1))
            ++n;
        return n;
    };
    const std::size_t subscribedBefore = subscriptions();
    CChild siteLogger({CORVANE_LOGGER, "--settings", (dir / "Corvane.ini").string(), "--port",
                       broker.Url(kSite), "--text", "--log-dir", (dir / "site-log").string()},
                      (dir / "site-logger.out").string());
    ASSERT_GT(siteLogger.Pid(), 0);
    // Its telegram, status and statistics subscriptions, before anybody publishes.
    ASSERT_TRUE(site::Eventually([&] { return subscriptions() >= subscribedBefore + 3; }))
        << ReadFile(dir / "site-logger.out");

    auto northSim = StartSimulator("north", kNorthSender);
    auto southSim = StartSimulator("south", kSouthSender);
    ASSERT_TRUE(fs::exists(dir / "north") && fs::exists(dir / "south"));
    auto north = StartLogger("north");
    auto south = StartLogger("south");
    ASSERT_GT(north->Pid(), 0);
    ASSERT_GT(south->Pid(), 0);

    EXPECT_TRUE(target.waitFor(kTelegramMessage, 2 * kFrames, 60s))
        << target.count(kTelegramMessage) << "\n"
        << ReadFile(dir / "north-logger.out") << ReadFile(dir / "south-logger.out");
    north->Signal(SIGTERM);
    south->Signal(SIGTERM);
    EXPECT_EQ(north->Wait(), 0) << ReadFile(dir / "north-logger.out");
    EXPECT_EQ(south->Wait(), 0) << ReadFile(dir / "south-logger.out");
    // A moment for anything beyond what was expected.
    std::this_thread::sleep_for(300ms);
    view.StopReceivingTelegrams(TRUE);

    // What each logger wrote to its log file, the view has under the logger's receiver
    // name, in order.
    std::map<std::string, std::vector<std::string>> viewed;
    TelegramStructure::BasicTelegram telegram;
    std::string receiver;
    while (view.GetTelegramFromBuffer(&telegram, nullptr, &receiver)) {
        EXPECT_EQ(telegram.m_errorCode, TelegramStructure::RESULT_OK);
        viewed[receiver].push_back(Short(telegram.m_id, telegram.m_data));
    }
    EXPECT_TRUE(view.Close());
    EXPECT_EQ(target.count(kErrorMessage), 0u);
    const std::vector<std::string> northLog = LoggedTelegrams(dir / "north-log");
    const std::vector<std::string> southLog = LoggedTelegrams(dir / "south-log");
    ASSERT_EQ(northLog.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(southLog.size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(viewed.size(), 2u);
    EXPECT_EQ(viewed["north"], northLog);
    EXPECT_EQ(viewed["south"], southLog);

    // The site's logger wrote both receivers' telegrams, each line naming its receiver.
    ASSERT_TRUE(site::Eventually([&] {
        const auto logged = LoggedByReceiver(dir / "site-log");
        return logged.count("north") && logged.at("north").size() >= northLog.size() &&
               logged.count("south") && logged.at("south").size() >= southLog.size();
    })) << ReadFile(dir / "site-logger.out");
    siteLogger.Signal(SIGTERM);
    EXPECT_EQ(siteLogger.Wait(), 0) << ReadFile(dir / "site-logger.out");
    const auto siteLogged = LoggedByReceiver(dir / "site-log");
    EXPECT_EQ(siteLogged.size(), 2u);
    EXPECT_EQ(siteLogged.at("north"), northLog);
    EXPECT_EQ(siteLogged.at("south"), southLog);

    // Each receiver's telegrams came under its own name, numbered without a gap.
    const struct {
        const char* receiver;
        const std::vector<std::string>& log;
    } receivers[] = {{"north", northLog}, {"south", southLog}};
    for (const auto& r : receivers) {
        SCOPED_TRACE(r.receiver);
        const std::vector<site::SiteTelegram> heard = names.TelegramsOf(r.receiver);
        std::vector<std::string> texts;
        for (std::size_t n = 0; n < heard.size(); ++n) {
            EXPECT_EQ(heard[n].sequence, n + 1);
            texts.push_back(Short(heard[n].telegram.m_id, heard[n].telegram.m_data));
        }
        EXPECT_EQ(texts, r.log);
        EXPECT_NE(ReadFile(dir / (std::string(r.receiver) + "-logger.out"))
                      .find("corvane-logger: publishing to " + broker.Url(kSite) +
                            " as receiver \"" + r.receiver + "\""),
                  std::string::npos);
    }
    subscriber.Stop();
    const site::SubscriberCounters counters = subscriber.Counters();
    EXPECT_EQ(counters.rejected + counters.duplicates + counters.missed, 0u);

    // Ended by SIGTERM, both left "offline" behind: a newcomer to the site is told so.
    site::SiteCollector newcomer;
    site::CSiteSubscriber late(newcomer.Handlers());
    ASSERT_TRUE(late.Start(site::Connection(broker, kSite, "e2e-newcomer"), &error)) << error;
    ASSERT_TRUE(newcomer.WaitUntil(
        [](const site::SiteCollector& c) { return c.Statuses().size() >= 2; }, 10s));
    late.Stop();
    std::map<std::string, bool> online;
    for (const site::SiteStatus& status : newcomer.Statuses())
        online[status.receiver] = status.online;
    EXPECT_EQ(online, (std::map<std::string, bool>{{"north", false}, {"south", false}}));
}

} // namespace
