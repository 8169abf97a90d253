// The logger program as a user meets it, against the module simulator on pseudo-terminals:
// two runs on one log folder, ports that do not open or go away, a log folder removed
// while it runs, a statistics file that cannot be written, limits of senders never heard,
// and what its status line and settings checks say.

#include "ChildProgram.h"
#include "support/ReplayLines.h"

#include "modulesim/ModuleSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testutil::CChild;

namespace {

// Reads a whole file into a string. A file that does not exist yet gives an empty string, which
// the waits below simply treat as "not there yet".
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The search goes on one character after each hit, so overlapping hits all count: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Polls every 20 ms until the deadline, then checks once more. A condition that came true during
// the last sleep still counts as met.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// Each test gets a fresh temporary folder holding a logs folder and a settings file. The
// simulators run inside the test process and stay owned by `sims` until TearDown.
class LoggerRunTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-logger-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        logs = dir / "logs";
        fs::create_directory(logs);
        // Every logger started by StartLogger is pointed at this file, so an empty ModulCom
        // section is written even for tests that set nothing.
        WriteSettings("");
    }
    void TearDown() override {
        // The simulators are stopped before the folder goes, since their replay files and links
        // lie inside it.
        for (auto& sim : sims)
            sim->stop();
        fs::remove_all(dir);
    }

    // Overwrites the whole file each time. The given text follows the ModulCom header directly, so
    // it must end in its own newline.
    void WriteSettings(const std::string& modulSection) {
        std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n[ModulCom]\n"
                                           << modulSection;
    }

    // A simulator replaying `replay` (lines of testutil), on `symlink` when given.
    modulesim::ModuleSimulator* StartSimulator(const std::string& replay,
                                               const std::string& symlink = {}) {
        // The name is numbered by the count of simulators started so far (replay0.txt, then
        // replay1.txt), so no simulator overwrites another's replay.
        const fs::path file = dir / ("replay" + std::to_string(sims.size()) + ".txt");
        std::ofstream(file) << replay;
        modulesim::SimulatorOptions options;
        options.mode = modulesim::ModuleMode::Replay;
        options.replayFile = file.string();
        options.symlinkPath = symlink;
        options.connectSettle = 100ms;
        auto sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // returns a pointer. The simulator is kept either way, so TearDown still stops it.
        EXPECT_TRUE(sim->start(&error)) << error;
        sims.push_back(std::move(sim));
        return sims.back().get();
    }

    // The logger with the test's settings and log folder, its output in `output`.
    std::unique_ptr<CChild> StartLogger(const std::vector<std::string>& options,
                                        const std::string& output = "logger.out") {
        // The settings file and log folder come first; each test appends its port and other
        // options after them.
        std::vector<std::string> args{CORVANE_LOGGER, "--settings", (dir / "Corvane.ini").string(),
                                      "--log-dir", logs.string()};
        args.insert(args.end(), options.begin(), options.end());
        // The output file is named per logger, so two loggers in one test need different names.
        return std::make_unique<CChild>(args, (dir / output).string());
    }

    // The error_code overload yields an empty list, rather than throwing, once the logs folder has
    // been removed during a run.
    std::vector<fs::path> LogFiles() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(logs, ec))
            if (entry.path().filename().string().rfind("CorvaneLog", 0) == 0)
                files.push_back(entry.path());
        return files;
    }
    std::string Log() const {
        const std::vector<fs::path> files = LogFiles();
        // Empty unless there is exactly one log file, so WaitForLog never matches while no file or
        // a second file exists.
        return files.size() == 1 ? ReadFile(files.front()) : std::string();
    }
    bool WaitForLog(const std::string& text) {
        return WaitFor([&] { return Log().find(text) != std::string::npos; });
    }
    std::string Output(const std::string& name = "logger.out") const {
        return ReadFile(dir / name);
    }

    fs::path dir;
    fs::path logs;
    std::vector<std::unique_ptr<modulesim::ModuleSimulator>> sims;
};

// The name a log file started at `at` gets: "CorvaneLog YYYY.MM.DD-hh.mm.ss.txt".
std::string LogFileName(std::chrono::system_clock::time_point at) {
    // Built from the local time, to the second, in the same pattern the logger uses, so the test
    // can take those names before the loggers start.
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "CorvaneLog %Y.%m.%d-%H.%M.%S.txt", &local);
    return name;
}

// Runs that start in the same second would get the same name. Files of another run lie
// under every name of the coming seconds, so the clash is certain; and two runs start at
// once.
TEST_F(LoggerRunTest, ARunNeverWritesIntoAFileAnotherRunMade) {
    auto* a = StartSimulator(testutil::CountingReplay(0x00AA0001, 5, 20));
    auto* b = StartSimulator(testutil::CountingReplay(0x00BB0002, 5, 20));
    const auto now = std::chrono::system_clock::now();
    std::vector<std::string> foreign;
    // Takes the names of the next 30 seconds, from now through now+29 s, so whichever second the
    // loggers start in, its plain name already holds a file of "another run".
    for (int s = 0; s < 30; ++s) {
        foreign.push_back(LogFileName(now + std::chrono::seconds(s)));
        std::ofstream(logs / foreign.back()) << "another run\n";
    }
    auto first = StartLogger({"--port", a->portPath(), "--count", "5", "--quiet"}, "a.out");
    auto second = StartLogger({"--port", b->portPath(), "--count", "5", "--quiet"}, "b.out");
    EXPECT_EQ(first->Wait(), 0) << Output("a.out");
    EXPECT_EQ(second->Wait(), 0) << Output("b.out");

    // None of the prepared files may have been appended to or replaced.
    for (const std::string& name : foreign)
        EXPECT_EQ(ReadFile(logs / name), "another run\n") << name;
    std::vector<std::string> senders;
    for (const fs::path& file : LogFiles()) {
        const std::string log = ReadFile(file);
        if (log == "another run\n")
            continue;
        // Exactly one header and one summary per file: a run that had written into a file already
        // holding another run's output would show two.
        EXPECT_EQ(Occurrences(log, "File created by Corvane\n\n\n"), 1u) << log;
        EXPECT_EQ(Occurrences(log, "SUMMARY STATISTICAL RESULT"), 1u) << log;
        const bool fromA = log.find("AA0001 |") != std::string::npos;
        const bool fromB = log.find("BB0002 |") != std::string::npos;
        // Both true would mean the two runs shared a file; both false would mean a file holding
        // neither sender.
        EXPECT_NE(fromA, fromB) << "one run's telegrams per file:\n" << log;
        senders.push_back(fromA ? "A" : "B");
        // The taken name with a suffix before the extension.
        const std::string name = file.filename().string();
        // The plain name is taken, so the two runs get the suffixes _2 and _3, in either order.
        EXPECT_TRUE(std::regex_match(
            name, std::regex(R"(CorvaneLog \d{4}(\.\d\d){2}-\d\d(\.\d\d){2}_[23]\.txt)")))
            << name;
    }
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_NE(senders[0], senders[1]);
}

TEST_F(LoggerRunTest, APortThatDoesNotOpenLeavesNoLogFile) {
    // Repeated four times: none of the failed starts may leave a log file behind.
    for (int run = 0; run < 4; ++run) {
        auto logger = StartLogger({"--port", (dir / "no-such-port").string()});
        EXPECT_EQ(logger->Wait(), 1) << Output();
    }
    EXPECT_NE(Output().find("Selected port not found"), std::string::npos) << Output();
    // The message reads the first file only when the check fails, which is exactly when the list
    // is not empty.
    EXPECT_TRUE(LogFiles().empty()) << ReadFile(LogFiles().front());
}

TEST_F(LoggerRunTest, WithoutReconnectionALostPortEndsTheRunAtOnce) {
    const std::string link = (dir / "module").string();
    auto* sim = StartSimulator(testutil::CountingReplay(0x00AA0001, 5, 20), link);
    // The duration is far longer than the test, so the run can end only through the lost port.
    auto logger = StartLogger({"--port", link, "--no-reconnect", "--duration", "120"});
    // Counter 04 is the last of the five frames, so the whole replay is logged before the
    // simulator stops.
    ASSERT_TRUE(WaitForLog("AA0001 | 00 00 04 08")) << Output();
    sim->stop();
    // Status 4 is how the logger ends a run on a lost port without reconnection.
    EXPECT_EQ(logger->Wait(), 4) << Output();

    const std::string log = Log();
    const std::size_t lost = log.find("****** Port lost at : ");
    ASSERT_NE(lost, std::string::npos) << log;
    // The loss line names the link and is searched for from the loss onward, so it must be that
    // same line.
    EXPECT_NE(log.find("(" + link + "), receiving ended ******\n", lost), std::string::npos) << log;
    // The end of the run follows the loss, as at any other end.
    EXPECT_GT(log.find("Receiver Type           : "), lost);
    EXPECT_GT(log.find("SUMMARY STATISTICAL RESULT"), lost);
    EXPECT_NE(log.find("No. of good telegrams\t: 5"), std::string::npos) << log;
    const std::string output = Output();
    EXPECT_NE(output.find("corvane-logger: port " + link + " lost at "), std::string::npos)
        << output;
    // The output mentions the option, so a user can tell why the run ended.
    EXPECT_NE(output.find("--no-reconnect"), std::string::npos) << output;
}

TEST_F(LoggerRunTest, PortLossAndReturnAreToldOnTheErrorOutput) {
    const std::string link = (dir / "module").string();
    auto* first = StartSimulator(testutil::CountingReplay(0x00AA0001, 3, 20), link);
    // Told even with --quiet: they are what a service's journal must show.
    auto logger = StartLogger({"--port", link, "--quiet"});
    // Counter 02 is the last of the three frames.
    ASSERT_TRUE(WaitForLog("AA0001 | 00 00 02 08")) << Output();
    first->stop();
    EXPECT_TRUE(WaitFor([&] {
        return Output().find("corvane-logger: port " + link + " lost at ") != std::string::npos;
    })) << Output();
    // A second simulator on the same link stands in for the module returning; the logger must
    // reopen the link by itself.
    StartSimulator(testutil::CountingReplay(0x00BB0002, 3, 20), link);
    EXPECT_TRUE(WaitFor([&] {
        return Output().find("corvane-logger: port " + link + " back at ") != std::string::npos;
    })) << Output();
    ASSERT_TRUE(WaitForLog("BB0002 | 00 00 02 08")) << Output();
    logger->Signal(SIGTERM);
    EXPECT_EQ(logger->Wait(), 0) << Output();
    // One line each way: the retries while the port is gone add no further lines.
    EXPECT_EQ(Occurrences(Output(), " lost at "), 1u) << Output();
    EXPECT_EQ(Occurrences(Output(), " back at "), 1u) << Output();
}

TEST_F(LoggerRunTest, ALogFolderRemovedDuringTheRunEndsWithStatus3AndTheReason) {
    auto* sim = StartSimulator(testutil::CountingReplay(0x00AA0001, 3, 20));
    auto logger = StartLogger({"--port", sim->portPath()});
    ASSERT_TRUE(WaitForLog("AA0001 | 00 00 02 08")) << Output();
    // Taken before the folder goes, since LogFiles finds nothing afterwards.
    const std::string file = LogFiles().front().string();
    fs::remove_all(logs);
    // The loss is told while the logger still runs. SIGTERM then ends it, and its status must
    // still be 3.
    EXPECT_TRUE(WaitFor([&] { return Output().find("is gone") != std::string::npos; }, 10s))
        << Output();
    logger->Signal(SIGTERM);
    EXPECT_EQ(logger->Wait(), 3) << Output();
    const std::string output = Output();
    EXPECT_NE(output.find("The log file '" + file + "' is gone"), std::string::npos) << output;
    // The status line at the end shows the file as gone.
    EXPECT_NE(output.find("(gone)"), std::string::npos) << output;
}

TEST_F(LoggerRunTest, AStatisticsFileThatCannotBeWrittenEndsWithStatus3AndTheReason) {
    auto* sim = StartSimulator(testutil::CountingReplay(0x00AA0001, 3, 20));
    // A folder where the file should be: no user, not even root, can write it.
    fs::create_directory(dir / "stat.txt");
    auto logger = StartLogger(
        {"--port", sim->portPath(), "--count", "3", "--stat-file", (dir / "stat.txt").string()});
    // Ends on its own after three telegrams; the failure to write the statistics turns the status
    // into 3.
    EXPECT_EQ(logger->Wait(), 3) << Output();
    EXPECT_NE(Output().find("The statistics file '" + (dir / "stat.txt").string() +
                            "' could not be written: Is a directory"),
              std::string::npos)
        << Output();
    // The log file itself is complete.
    EXPECT_NE(Log().find("SUMMARY STATISTICAL RESULT"), std::string::npos);
}

TEST_F(LoggerRunTest, ASenderNeverHeardWithinItsLimitGetsTheViolationLine) {
    // AA0001 is heard every 100 ms; DEAD01 never.
    auto* sim = StartSimulator(testutil::CountingReplay(0x00AA0001, 10, 100));
    auto logger = StartLogger(
        {"--port", sim->portPath(), "--time-limit", "0xDEAD01=300", "--time-limit", "AA0001=5000"});
    // The log prints the ID in lower-case hex with 0x, although it was given in upper case.
    ASSERT_TRUE(WaitForLog("ID:0xdead01, CHOICE:0, STATUS:0x0, TLIMIT:300[ms], Time ellapsed "
                           "since last telegram: "))
        << Log();
    logger->Signal(SIGTERM);
    EXPECT_EQ(logger->Wait(), 0) << Output();
    const std::string log = Log();
    // No violation line may ever name the sender that kept within its limit.
    EXPECT_EQ(log.find("ID:0xaa0001"), std::string::npos) << "heard within its limit\n" << log;
}

// The summary's last reception time is the last telegram's, also when a violation of
// another sender came after it and the run ended right then.
TEST_F(LoggerRunTest, LastReceptionTimeIsTheLastTelegramsAfterAViolation) {
    // B01 at once, A01 1.1 s later (so in another second), then B01's limit of 1.5 s passes.
    auto* sim = StartSimulator(testutil::CountingLine(0, 0x00000B01, 0) +
                               testutil::CountingLine(1100, 0x00000A01, 0));
    // Only B01 has a limit, so the violation is B01's, reported after A01's telegram was the last
    // one heard.
    auto logger = StartLogger({"--port", sim->portPath(), "--time-limit", "B01=1500"});
    ASSERT_TRUE(WaitForLog("****** TViolation at : ")) << Output();
    logger->Signal(SIGTERM);
    EXPECT_EQ(logger->Wait(), 0) << Output();
    const std::string log = Log();
    std::smatch line;
    // Reads the hh:mm:ss of A01's log line.
    ASSERT_TRUE(std::regex_search(log, line,
                                  std::regex(R"(\| (\d\d):(\d\d):(\d\d) \|[^\n]*\|      A01 \|)")))
        << log;
    // stoi drops leading zeros, so the expected summary time is unpadded: "09" becomes "9".
    const std::string expected = "Last reception time     : " + std::to_string(std::stoi(line[1])) +
                                 ":" + std::to_string(std::stoi(line[2])) + ":" +
                                 std::to_string(std::stoi(line[3])) + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << expected << log;
}

// A sender whose repeated telegrams have an entry of their own is still one sender.
TEST_F(LoggerRunTest, TheStatusLineCountsSendersByTheirId) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Non-blocking, so read returns at once when nothing is waiting and the WaitFor poll keeps its
    // pace.
    fcntl(master, F_SETFL, O_NONBLOCK);
    // One replay line: a delay in ms, then the frame in hex.
    const auto frame = [](int delay, DWORD id, BYTE status) {
        return std::to_string(delay) + " " +
               modulesim::hexBytes(modulesim::buildRadioFrame({0x07, 0x08, id, status})) + "\n";
    };
    // Three telegrams: AA0001 twice with different status bytes, then BB0002, so two sender IDs.
    auto* sim = StartSimulator(frame(0, 0x00AA0001, 0x00) + frame(20, 0x00AA0001, 0x01) +
                               frame(20, 0x00BB0002, 0x00));
    // The status line is drawn on a terminal only.
    CChild onTerminal({CORVANE_LOGGER, "--settings", (dir / "Corvane.ini").string(), "--log-dir",
                       logs.string(), "--port", sim->portPath()},
                      ptsname(master));
    std::string output;
    const bool shown = WaitFor([&] {
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        // Reads all terminal output so far before each check, since the line is redrawn over
        // itself and only its newest text matters.
        return output.find("Telegrams: 3  Senders: 2  ") != std::string::npos;
    });
    onTerminal.Signal(SIGTERM);
    EXPECT_EQ(onTerminal.Wait(), 0);
    close(master);
    EXPECT_TRUE(shown) << output;
    // "Senders: 3" would mean AA0001's two entries were counted as two senders.
    EXPECT_EQ(output.find("Senders: 3"), std::string::npos) << output;
}

TEST_F(LoggerRunTest, AnUnknownModuleTypeIsRefusedOnTheCommandLineAndInTheSettings) {
    CChild help({CORVANE_LOGGER, "--help"}, (dir / "help.out").string());
    EXPECT_EQ(help.Wait(), 0);
    const std::string usage = ReadFile(dir / "help.out");
    // The help text names each known type in quotes.
    for (const char* type : {"\"Transceiver/Receiver\"", "\"ZPK (receiver - shows subtelegrams)\"",
                             "\"XTRLAB (transrceiver for laboratory)\""})
        EXPECT_NE(usage.find(type), std::string::npos) << type << "\n" << usage;

    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> options;
        const char* message;
    };
    const Case cases[] = {
        {"command line", "", {"--module", "Radio"}, "unknown module type 'Radio' for --module"},
        {"settings file",
         "m_sReceiverType=Radio\n",
         {},
         "unknown module type 'Radio' in m_sReceiverType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.settings);
        // The port is given so that only the module type can be wrong.
        std::vector<std::string> options{"--port", "/dev/null"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        // Removed first, so Output shows only this case's run.
        fs::remove(dir / "logger.out");
        auto logger = StartLogger(options);
        // Status 2 for a refused setting, with no log file made.
        EXPECT_EQ(logger->Wait(), 2) << Output();
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        EXPECT_NE(Output().find("\"ZPK (receiver - shows subtelegrams)\""), std::string::npos)
            << "the known types are named";
        EXPECT_TRUE(LogFiles().empty());
    }
}

} // namespace
