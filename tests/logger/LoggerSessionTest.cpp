// One logger session in the test's process, against the module simulator on a
// pseudo-terminal: what the options and settings change in the files, and how bad input
// ends the run before anything is received.

#include "logger/LoggerSession.h"

#include "modulesim/ModuleSimulator.h"

#include "LoggerTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testutil::BlockingFilter;
using testutil::Occurrences;
using testutil::ReadFile;

namespace {

// Each test gets its own temporary folder holding a minimal settings file, with the options
// pointing the settings file and the log folder into it. The port is set later, either by
// StartSimulator or by the test itself.
class LoggerSessionTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array.
        // A null return means no folder was made, and the ASSERT then ends SetUp before `dir` is
        // used.
        char pattern[] = "/tmp/corvane-logger-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The temporary ofstream is closed at the end of the full expression, so the settings file
        // is complete before the options name it.
        std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n";
        options.settingsFile = (dir / "Corvane.ini").string();
        options.logDir = dir.string();
    }
    // This removes the whole test folder, including the log, statistics, filter and replay files a
    // test left there.
    void TearDown() override { fs::remove_all(dir); }

    // Writes the replay script into the test folder and starts the simulator in replay mode. Only
    // on success does `options.port` become the simulator's port path. On failure the error text
    // is discarded and the port stays unset.
    bool StartSimulator(const std::string& replay) {
        std::ofstream(dir / "replay.txt") << replay;
        modulesim::SimulatorOptions simOptions;
        simOptions.mode = modulesim::ModuleMode::Replay;
        simOptions.replayFile = (dir / "replay.txt").string();
        simOptions.connectSettle = 100ms;
        sim = std::make_unique<modulesim::ModuleSimulator>(simOptions);
        std::string error;
        if (!sim->start(&error))
            return false;
        options.port = sim->portPath();
        return true;
    }

    // Runs until the replay is over and `after` has passed.
    int RunToEnd(logger::CLoggerSession& session, std::chrono::milliseconds after = 300ms) {
        // The deadline is fixed the first time the predicate sees the replay finished. If that
        // happens at time T, the predicate returns true from T + 300 ms on with the default
        // `after`, and false before.
        std::optional<std::chrono::steady_clock::time_point> end;
        return session.Run([&] {
            if (!end && sim->replayFinished())
                end = std::chrono::steady_clock::now() + after;
            return end && std::chrono::steady_clock::now() >= *end;
        });
    }

    fs::path dir;
    logger::SLoggerOptions options;
    std::unique_ptr<modulesim::ModuleSimulator> sim;
    // Collects everything the session reports as an error. Tests compare its text against expected
    // messages or expect it to stay empty.
    std::ostringstream errors;
};

TEST_F(LoggerSessionTest, FilterTimeLimitAndStatisticsFile) {
    // Sender A1B002 twice, then silent far beyond its 300 ms limit; A1B001 is filtered out.
    ASSERT_TRUE(StartSimulator("0 A5 5A 0B 07 08 28 0B 80 00 A1 B0 02 00 20\n"
                               "100 A5 5A 0B 07 00 00 79 08 00 A1 B0 02 00 E6\n"
                               "50 A5 5A 0B 05 30 00 00 00 00 A1 B0 01 30 C2\n"
                               "1000 A5 5A 0B 05 20 00 00 00 00 A1 B0 01 30 B2\n"));
    // BlockingFilter puts the ID in the second column of the first line. The log must then show no
    // line for A1B001, while A1B002 still appears twice.
    std::ofstream(dir / "filter.txt") << BlockingFilter("0xA1B001");
    options.filterFile = (dir / "filter.txt").string();
    // Sets a 300 ms silence limit for A1B002. The assertions below expect at least one TViolation
    // line in the log and the limit written back in the header.
    options.timeLimits = {{0xA1B002, 300}};
    options.statFile = (dir / "stat.txt").string();
    options.comment = "weekend run";
    logger::CLoggerSession session(options, errors, nullptr, false);
    // Setup problems are refused by Prepare; only after it returns EXIT_DONE is Run called.
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    EXPECT_EQ(RunToEnd(session), logger::EXIT_DONE) << errors.str();
    EXPECT_EQ(errors.str(), "");
    // All four telegrams are counted, including the two from the filtered sender. The filter only
    // keeps them out of the log lines checked below.
    EXPECT_EQ(session.Telegrams(), 4u);

    const std::string log = ReadFile(session.LogFilePath());
    EXPECT_EQ(Occurrences(log, "|   A1B002 |"), 2u) << log;
    EXPECT_EQ(Occurrences(log, "|   A1B001 |"), 0u) << log;
    EXPECT_GE(Occurrences(log, "****** TViolation at : "), 1u) << log;
    EXPECT_NE(log.find("ID:0xa1b002, CHOICE:7, STATUS:0x0, TLIMIT:300[ms]"), std::string::npos);
    EXPECT_NE(log.find("Filter                  : (ID:0xA1B001)"), std::string::npos) << log;
    EXPECT_NE(log.find("Comments                : weekend run"), std::string::npos);
    // The statistics file holds the summary the log file ends with.
    const std::string stat = ReadFile(dir / "stat.txt");
    ASSERT_FALSE(stat.empty());
    // The statistics file's whole text must appear verbatim inside the log file, not just a
    // similar summary.
    EXPECT_NE(log.find(stat), std::string::npos);
    EXPECT_NE(stat.find("SUMMARY STATISTICAL RESULT"), std::string::npos);
}

// Four telegrams are replayed with a count of 3, and the predicate never stops the run. So only
// the count can end Run, and exactly three log lines and three counted telegrams must result.
TEST_F(LoggerSessionTest, CountEndsTheRunAfterThatManyTelegrams) {
    ASSERT_TRUE(StartSimulator("0 A5 5A 0B 05 30 00 00 00 00 A1 B0 01 30 C2\n"
                               "20 A5 5A 0B 05 20 00 00 00 00 A1 B0 01 30 B2\n"
                               "20 A5 5A 0B 05 30 00 00 00 00 A1 B0 01 30 C2\n"
                               "20 A5 5A 0B 05 20 00 00 00 00 A1 B0 01 30 B2\n"));
    options.count = 3;
    logger::CLoggerSession session(options, errors, nullptr, false);
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    EXPECT_EQ(session.Run([] { return false; }), logger::EXIT_DONE);
    EXPECT_EQ(session.Telegrams(), 3u);
    EXPECT_EQ(Occurrences(ReadFile(session.LogFilePath()), "|   A1B001 |"), 3u);
}

TEST_F(LoggerSessionTest, AFullReceiveBufferIsToldOnceAndCounted) {
    ASSERT_TRUE(StartSimulator("0 A5 5A 0B 05 30 00 00 00 00 A1 B0 01 30 C2\n"));
    // Rewrites the settings file after SetUp, adding a receive buffer size of 1. The options
    // already name this file, and the session reads it in Prepare.
    std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n"
                                          "[ModulCom]\nm_iMaxRawTelBufSize=1\n";
    logger::CLoggerSession session(options, errors, nullptr, false);
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    std::atomic<bool> sent{false};
    // The burst thread waits for the session to connect to the simulator, then emits 2000
    // telegrams at once. `sent` is set even if the wait times out, so the predicate below still
    // ends the run.
    std::thread burst([&] {
        if (sim->waitForPeer(5s))
            sim->emitBurst(2000);
        sent = true;
    });
    std::optional<std::chrono::steady_clock::time_point> end;
    EXPECT_EQ(session.Run([&] {
        if (!end && sent)
            end = std::chrono::steady_clock::now() + 300ms;
        return end && std::chrono::steady_clock::now() >= *end;
    }),
              logger::EXIT_DONE);
    burst.join();
    // At most 2001 telegrams can arrive: the one replayed plus the burst of 2000. Requiring fewer
    // proves that some were lost to the full buffer.
    EXPECT_LT(session.Telegrams(), 2001u);
    // The buffer overflows many times during the burst, yet the message must appear in the errors
    // exactly once.
    EXPECT_EQ(Occurrences(errors.str(), "The receive buffer of 1 telegrams was full"), 1u)
        << errors.str();
    const std::string log = ReadFile(session.LogFilePath());
    // The E_ORW field must be in the log, and its value must not start with 0, which means the
    // losses were counted there.
    EXPECT_NE(log.find("E_ORW="), std::string::npos);
    EXPECT_EQ(log.find("E_ORW=0"), std::string::npos) << log;
}

// No simulator is started, so the port path names nothing. Prepare still succeeds because the port
// is only opened in Run, which returns EXIT_START_FAILED.
TEST_F(LoggerSessionTest, APortThatDoesNotOpenEndsTheRunWithItsReason) {
    options.port = (dir / "no-such-port").string();
    std::ostringstream notes;
    logger::CLoggerSession session(options, errors, &notes, false);
    ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
    EXPECT_EQ(session.Run([] { return false; }), logger::EXIT_START_FAILED);
    EXPECT_NE(errors.str().find("CRITICAL ERROR MODUL SERIAL: Selected port not found"),
              std::string::npos)
        << errors.str();
    // The message must also name the port that was tried.
    EXPECT_NE(errors.str().find("Port: " + *options.port), std::string::npos);
    // The failure goes only to the error stream; the third constructor argument receives nothing.
    EXPECT_EQ(notes.str(), "");
}

// A port name the library cannot take is a bad command line (status 2) and the message says
// what is wrong with it; a path that names no serial port says so.
TEST_F(LoggerSessionTest, PortsThatCannotBeSaySoClearly) {
    // A regular file opens as a path but is not a serial port; the last case below uses it.
    std::ofstream(dir / "regular-file") << "no port";
    struct Case {
        std::string port;
        int status;
        const char* reason;
    };
    // The first three names are refused in Run as a bad command line, even though Prepare accepted
    // them. The regular file instead fails when the port is started.
    const Case cases[] = {
        {"foo://bar", logger::EXIT_USAGE, "unknown scheme 'foo://'"},
        {"tcp://127.0.0.1", logger::EXIT_USAGE, "no port number"},
        {"rfc2217://127.0.0.1:70000", logger::EXIT_USAGE, "port number must be 1 to 65535"},
        {(dir / "regular-file").string(), logger::EXIT_START_FAILED, "Not a serial port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // The error stream is shared across the loop, so clearing it keeps each `find` on the
        // current case's messages only.
        errors.str("");
        options.port = c.port;
        logger::CLoggerSession session(options, errors, nullptr, false);
        ASSERT_EQ(session.Prepare(), logger::EXIT_DONE) << errors.str();
        EXPECT_EQ(session.Run([] { return false; }), c.status);
        EXPECT_NE(errors.str().find(c.reason), std::string::npos) << errors.str();
        // The reason must be in the program's own words, not the raw system error text for EINVAL
        // or ENOTTY.
        EXPECT_EQ(errors.str().find("Invalid argument"), std::string::npos) << errors.str();
        EXPECT_EQ(errors.str().find("Inappropriate ioctl"), std::string::npos) << errors.str();
    }
}

// Describes one refused setup: a readable name, a change applied to the options (which may also
// write files into the test folder), and a part of the expected error message.
struct BadSetup {
    const char* what;
    std::function<void(logger::SLoggerOptions&, const fs::path&)> change;
    const char* message;
};

// Gives gtest the case's readable name for failure output instead of a byte dump of the struct.
void PrintTo(const BadSetup& c, std::ostream* os) {
    *os << c.what;
}

class LoggerSessionBadSetupTest : public LoggerSessionTest,
                                  public testing::WithParamInterface<BadSetup> {};

TEST_P(LoggerSessionBadSetupTest, IsRefusedBeforeAnythingIsOpened) {
    // A port is set so that only the change under test can be what Prepare refuses.
    options.port = "/dev/null";
    GetParam().change(options, dir);
    logger::CLoggerSession session(options, errors, nullptr, false);
    EXPECT_EQ(session.Prepare(), logger::EXIT_USAGE);
    EXPECT_NE(errors.str().find(GetParam().message), std::string::npos) << errors.str();
    // No log file was made.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".txt") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Setups, LoggerSessionBadSetupTest,
    testing::Values(
        BadSetup{"missing settings file",
                 [](auto& o, const fs::path& d) { o.settingsFile = (d / "none.ini").string(); },
                 "cannot read the settings file"},
        BadSetup{"baud rate not offered", [](auto& o, const fs::path&) { o.baud = 12345; },
                 "baud rate 12345 is not offered"},
        BadSetup{"unknown module type", [](auto& o, const fs::path&) { o.module = "Radio"; },
                 "unknown module type 'Radio'"},
        BadSetup{"log folder missing",
                 [](auto& o, const fs::path& d) { o.logDir = (d / "gone").string(); },
                 "gone' does not exist"},
        BadSetup{"log folder is a file",
                 [](auto& o, const fs::path& d) {
                     // The log folder path names a regular file instead of a folder.
                     std::ofstream(d / "plain") << "x";
                     o.logDir = (d / "plain").string();
                 },
                 "plain' is a file, not a folder"},
        BadSetup{"statistics folder missing",
                 [](auto& o, const fs::path& d) { o.statFile = (d / "gone" / "s.txt").string(); },
                 "does not exist"},
        BadSetup{"filter file missing",
                 [](auto& o, const fs::path& d) { o.filterFile = (d / "none.flt").string(); },
                 "cannot be read"},
        BadSetup{"filter file without its marker",
                 [](auto& o, const fs::path& d) {
                     // The file lacks the marker text that BlockingFilter puts at the start of a
                     // filter file.
                     std::ofstream(d / "f.flt") << "allow x x x x";
                     o.filterFile = (d / "f.flt").string();
                 },
                 "is no filter file"},
        BadSetup{"filter file with a bad value",
                 [](auto& o, const fs::path& d) {
                     // "0xZZ" is not a hex value, so the filter line is refused with the message
                     // quoted below.
                     std::ofstream(d / "f.flt") << BlockingFilter("0xZZ");
                     o.filterFile = (d / "f.flt").string();
                 },
                 "The filter file contains invalid hex value!\n'"},
        BadSetup{"filter file with a bad value names file and line",
                 [](auto& o, const fs::path& d) {
                     // This is the same bad file as the case before, but it checks that the
                     // message also names the file and the line.
                     std::ofstream(d / "f.flt") << BlockingFilter("0xZZ");
                     o.filterFile = (d / "f.flt").string();
                 },
                 "f.flt', line "}),
    [](const auto& param) {
        // gtest test names allow only letters, digits and underscores, so every other character
        // becomes '_'. For example, "log folder missing" becomes "log_folder_missing".
        std::string name = param.param.what;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
