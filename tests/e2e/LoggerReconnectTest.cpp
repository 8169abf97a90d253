// The logger program end to end against the simulator program. It keeps logging across a
// module that goes away: the simulator is killed in the middle of a run and started again on
// the same symbolic link. Nothing received before or after the gap may be lost, the gap gets
// one line each way, and waiting for the port costs next to no CPU time. Signals end a run
// with the footer and summary written, and the status line shows only on a terminal.

#include "ChildProgram.h"
#include "LoopbackPorts.h"
#include "support/ReplayLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testutil::CChild;

namespace {

constexpr int kFrames = 20;

// 4BS frames of one sender, 30 ms apart; the third data byte counts.
std::string Replay(unsigned id) {
    return testutil::CountingReplay(id, kFrames, 30);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The log file in short: "AA0001:5" for a telegram (sender, counter), "LOST" and "BACK"
// for the gap lines.
std::vector<std::string> Events(const std::string& log) {
    std::vector<std::string> events;
    const std::regex telegram(R"(\|\s+([0-9A-F]+) \| 00 00 ([0-9A-F]{2}) 08 \|)");
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line.rfind("****** Port lost at", 0) == 0)
            events.push_back("LOST");
        else if (line.rfind("****** Port back at", 0) == 0)
            events.push_back("BACK");
        else if (std::regex_search(line, m, telegram))
            events.push_back(m[1].str() + ":" + std::to_string(std::stoi(m[2].str(), nullptr, 16)));
    }
    return events;
}

class LoggerReconnectTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-reconnect-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "a.txt") << Replay(0x00AA0001);
        std::ofstream(dir / "b.txt") << Replay(0x00BB0002);
        link = (dir / "module").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // `extra`: more simulator options (its TCP server). Returns once the simulator has
    // printed its port, which it does when its link and its TCP server are ready.
    std::unique_ptr<CChild> StartSimulator(const char* replay,
                                           const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{CORVANE_MODULESIM,       "--mode",    "replay", "--replay",
                                      (dir / replay).string(), "--symlink", link,     "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::size_t printed = ReadFile(dir / "sim.out").size();
        auto sim = std::make_unique<CChild>(args, (dir / "sim.out").string());
        for (int i = 0; i < 250 && ReadFile(dir / "sim.out").size() == printed; ++i)
            std::this_thread::sleep_for(20ms);
        return sim;
    }

    // Logs from `port` while the simulator is killed and started again; `extra` as above.
    // With `tcp` ("tcp" or "rfc2217") the simulator serves its port on TCP as well, and the
    // logger opens that instead of `port`.
    void ResumesAcrossAGap(std::string port, std::vector<std::string> extra,
                           const std::string& tcp = {});

    fs::path LogFile() const {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("CorvaneLog", 0) == 0)
                return entry.path();
        return {};
    }

    // Waits until the log file shows `count` events.
    bool WaitForEvents(std::size_t count, std::chrono::milliseconds timeout = 20s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            const fs::path file = LogFile();
            if (!file.empty() && Events(ReadFile(file)).size() >= count)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    fs::path dir;
    std::string link;
};

void LoggerReconnectTest::ResumesAcrossAGap(std::string port, std::vector<std::string> extra,
                                            const std::string& tcp) {
    std::unique_ptr<CChild> first;
    std::uint16_t tcpPort = 0;
    // A TCP port must be chosen before the simulator binds it, so another process may take
    // it first: then the simulator fails (or does not listen there), and another is tried.
    for (int attempt = 0; attempt < 5 && !tcp.empty() && !first; ++attempt) {
        tcpPort = testutil::PickTcpPort();
        ASSERT_NE(tcpPort, 0);
        extra = {"--tcp", std::to_string(tcpPort), "--tcp-protocol", tcp == "tcp" ? "raw" : tcp};
        port = tcp + "://127.0.0.1:" + std::to_string(tcpPort);
        first = StartSimulator("a.txt", extra);
        if (!testutil::IsListeningOn(first->Pid(), tcpPort)) {
            first->Signal(SIGTERM);
            first->Wait();
            first.reset();
        }
    }
    if (tcp.empty())
        first = StartSimulator("a.txt", extra);
    ASSERT_TRUE(first) << ReadFile(dir / "sim.out");
    ASSERT_TRUE(fs::exists(link));
    CChild logger({CORVANE_LOGGER, "--port", port, "--text", "--log-dir", dir.string(), "--quiet"},
                  (dir / "logger.out").string());
    ASSERT_GT(logger.Pid(), 0);
    ASSERT_TRUE(WaitForEvents(kFrames)) << ReadFile(dir / "logger.out");

    first->Signal(SIGKILL); // no goodbye: the port just goes away
    first->Wait();
    // A killed simulator leaves its link behind, to a pseudo-terminal number that another
    // program may be given next; the link of an unplugged adapter goes with it.
    fs::remove(link);
    ASSERT_TRUE(WaitForEvents(kFrames + 1)) << "no line for the lost port";
    // While the port is gone: tries once in a while, nothing in between.
    const auto cpuBefore = logger.CpuTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    const auto cpu = logger.CpuTime() - cpuBefore;
    const auto wall = std::chrono::steady_clock::now() - wallBefore;
    RecordProperty("cpu_ms_while_gone", static_cast<int>(cpu.count()));
    // Well under 2 % of a core: at most 1 %.
    EXPECT_LT(cpu * 100, std::chrono::duration_cast<std::chrono::milliseconds>(wall))
        << "CPU time while the port is gone: " << cpu.count() << " ms in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() << " ms";

    auto second = StartSimulator("b.txt", extra);
    // The same port again: below the range the kernel hands out, so only a program that
    // names it could have taken it in the gap.
    if (tcpPort != 0) {
        ASSERT_TRUE(testutil::IsListeningOn(second->Pid(), tcpPort)) << ReadFile(dir / "sim.out");
    }
    ASSERT_TRUE(WaitForEvents(2 * kFrames + 2)) << ReadFile(LogFile());
    logger.Signal(SIGTERM);
    EXPECT_EQ(logger.Wait(), 0) << ReadFile(dir / "logger.out");

    std::vector<std::string> expected;
    for (int n = 0; n < kFrames; ++n)
        expected.push_back("AA0001:" + std::to_string(n));
    expected.push_back("LOST");
    expected.push_back("BACK");
    for (int n = 0; n < kFrames; ++n)
        expected.push_back("BB0002:" + std::to_string(n));
    const std::string log = ReadFile(LogFile());
    EXPECT_EQ(Events(log), expected) << log;
    // The end of the run is written as ever, after the gap.
    EXPECT_NE(log.find("Com port                : " + port), std::string::npos);
    EXPECT_NE(log.find("SUMMARY STATISTICAL RESULT"), std::string::npos);
}

TEST_F(LoggerReconnectTest, ResumesAfterTheSimulatorIsKilledAndStartedAgain) {
    ResumesAcrossAGap(link, {});
}

// A serial-to-network server that goes away is an unplugged adapter too: the same address
// is opened again once a server listens there again.
TEST_F(LoggerReconnectTest, ResumesAfterANetworkServerIsKilledAndStartedAgain) {
    for (const char* protocol : {"tcp", "rfc2217"}) {
        SCOPED_TRACE(protocol);
        ResumesAcrossAGap({}, {}, protocol);
        fs::remove(LogFile());
        if (HasFatalFailure())
            return;
    }
}

} // namespace

namespace {

TEST_F(LoggerReconnectTest, CtrlCEndsTheRunWithFooterAndSummaryAndNoStatusLineOffATerminal) {
    auto sim = StartSimulator("a.txt");
    ASSERT_TRUE(fs::exists(link));
    CChild logger({CORVANE_LOGGER, "--port", link, "--text", "--log-dir", dir.string()},
                  (dir / "logger.out").string());
    ASSERT_TRUE(WaitForEvents(kFrames)) << ReadFile(dir / "logger.out");
    logger.Signal(SIGINT);
    EXPECT_EQ(logger.Wait(), 0);
    const std::string log = ReadFile(LogFile());
    EXPECT_NE(log.find("Receiver Type           : Transceiver/Receiver"), std::string::npos);
    EXPECT_NE(log.find("No. of good telegrams\t: 20"), std::string::npos) << log;
    // The output is a file: the start and end notes, but no status line drawn over itself.
    const std::string output = ReadFile(dir / "logger.out");
    EXPECT_NE(output.find("corvane-logger: receiving on " + link), std::string::npos) << output;
    EXPECT_NE(output.find("corvane-logger: ended: 20 telegrams"), std::string::npos) << output;
    EXPECT_EQ(output.find("Telegrams:"), std::string::npos) << output;
    EXPECT_EQ(output.find('\r'), std::string::npos);
}

} // namespace

namespace {

TEST_F(LoggerReconnectTest, OnATerminalOneStatusLineIsRedrawnInPlace) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    auto sim = StartSimulator("a.txt");
    CChild logger({CORVANE_LOGGER, "--port", link, "--text", "--log-dir", dir.string()}, terminal);
    ASSERT_TRUE(WaitForEvents(kFrames));
    // The terminal shows the status line redrawn for the last telegram before the end.
    const std::string last = "\rTelegrams: 20  Senders: 1  Errors: 0  RBuf: 0/10000 (0%)\x1b[K";
    std::string output;
    char buffer[4096];
    fcntl(master, F_SETFL, O_NONBLOCK);
    const auto readTerminal = [&] {
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
    };
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (readTerminal(); output.find(last) == std::string::npos; readTerminal()) {
        if (std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(20ms);
    }
    logger.Signal(SIGTERM);
    EXPECT_EQ(logger.Wait(), 0);
    readTerminal();
    close(master);
    EXPECT_NE(output.find(last), std::string::npos) << output;
    // Erased before the end note, which starts a line of its own.
    EXPECT_NE(output.find("\r\x1b[Kcorvane-logger: ended: 20 telegrams"), std::string::npos)
        << output;
}

} // namespace
