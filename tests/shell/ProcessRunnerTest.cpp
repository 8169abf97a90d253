/*
 * Runs real shell commands and small scripts through CProcessRunner and checks what Run promises:
 * true and the exit code when the program ends, standard output and error captured together with
 * each line also handed to the callback, and false with a LastError naming the program when it
 * cannot start or has been stopped. RunProgram and Shell wrap one run into an SRun so each case
 * can be compared field by field. Stop is checked both from another thread during a run and before
 * any run.
 */
#include "shell/ProcessRunner.h"

#include "FakeProgram.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using monitor_test::TempDir;
using shell_test::ProcessRuns;
using shell_test::WriteScript;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// Never a real result: codes seen here are 0 to 255, or 128 plus a signal number, so any other
// value shows Run left the exit code alone.
constexpr int kUntouched = -12345;

// The outcome of one run, with the lines the callback got.
struct SRun {
    // What Run returned: true only when the program was started and ended by itself.
    bool ended = false;
    int exitCode = kUntouched;
    std::string output;
    Lines lines;
    std::string error;
};

// A fresh runner for each run, so no state from an earlier run or Stop carries over.
SRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    SRun run;
    CProcessRunner runner;
    run.ended = runner.Run(program, args, run.output, run.exitCode,
                           [&run](const std::string& line) { run.lines.push_back(line); });
    // Read after Run so it describes this run.
    run.error = runner.LastError();
    return run;
}

// The script goes to /bin/sh -c as a single argument.
SRun Shell(const std::string& script) {
    return RunProgram("/bin/sh", {"-c", script});
}

TEST(ProcessRunner, GivesTheExitCode) {
    struct SCase {
        std::string program;
        std::vector<std::string> args;
        int exitCode;
    };
    const SCase cases[] = {
        {"/bin/sh", {"-c", "exit 0"}, 0},
        {"/bin/sh", {"-c", "exit 1"}, 1},
        {"/bin/sh", {"-c", "exit 255"}, 255},
        {"/bin/sh", {"-c", "exit 7"}, 7},
        // A program that ends with -1 is seen as 255 here.
        {"/bin/bash", {"-c", "exit -1"}, 255},
        // Ended by a signal: 128 + the signal number, never mistaken for a normal code.
        {"/bin/sh", {"-c", "kill -KILL $$"}, 128 + 9},
    };
    for (const SCase& c : cases) {
        const SRun run = RunProgram(c.program, c.args);
        EXPECT_TRUE(run.ended) << c.args.back() << ": " << run.error;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        // A run that ended normally leaves no error, whatever its exit code.
        EXPECT_EQ(run.error, "") << c.args.back();
    }
}

TEST(ProcessRunner, CapturesStandardOutputAndErrorInOrder) {
    // Both streams go into one output in the order written, with the CR of the third line kept.
    const SRun run = Shell("printf 'out one\\n'; printf 'err two\\n' >&2; printf 'out three\\r\\n';"
                           " printf 'err four' >&2; exit 3");
    ASSERT_TRUE(run.ended) << run.error;
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, "out one\nerr two\nout three\r\nerr four");
    // The last line has no line end and still reaches the callback.
    EXPECT_EQ(run.lines, (Lines{"out one", "err two", "out three", "err four"}));
}

// CR, LF and CR LF each end one line; "five\r\r\n" gives "five" and then an empty line, since a
// lone CR and a CR LF pair are two line ends.
TEST(ProcessRunner, SplitsLinesAtCrLfAndCrLf) {
    const SRun run = Shell("printf 'one\\r\\ntwo\\rthree\\nfour\\n\\nfive\\r\\r\\nsix\\n'");
    ASSERT_TRUE(run.ended) << run.error;
    EXPECT_EQ(run.lines, (Lines{"one", "two", "three", "four", "", "five", "", "six"}));
}

TEST(ProcessRunner, LongOutputArrivesWholeAcrossChunks) {
    // 2,000 lines of 99 digits and CR LF: every CR LF pair straddles a 100-byte boundary, and
    // the whole is far more than a pipe holds, so the child blocks until it is read.
    const SRun run = Shell("i=0; while [ $i -lt 2000 ]; do printf '%099d\\r\\n' $i; i=$((i+1)); "
                           "done; exit 1");
    ASSERT_TRUE(run.ended) << run.error;
    EXPECT_EQ(run.exitCode, 1);
    std::string expected;
    Lines expectedLines;
    for (int i = 0; i < 2000; ++i) {
        char line[100];
        // Ninety-nine digits plus CR LF make lines of 101 bytes, so each line end shifts by one
        // byte against 100-byte chunks.
        std::snprintf(line, sizeof line, "%099d", i);
        expected += std::string(line) + "\r\n";
        expectedLines.emplace_back(line);
    }
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(run.lines, expectedLines);
}

// Shell characters, a space, quotes and an empty argument must each arrive as one unchanged
// argument; the script prints every one in brackets, so the empty one shows as [].
TEST(ProcessRunner, PassesTheArgumentsAsTheyAre) {
    TempDir dir;
    const std::string program = dir.File("echo-args");
    ASSERT_TRUE(WriteScript(program, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"));
    const std::vector<std::string> args{"Corvane", "4.1.0.0", "two words", "$HOME",
                                        "a;b",     "'q'",     "",          "*"};
    const SRun run = RunProgram(program, args);
    ASSERT_TRUE(run.ended) << run.error;
    Lines expected;
    for (const std::string& arg : args)
        expected.push_back("[" + arg + "]");
    EXPECT_EQ(run.lines, expected);
}

TEST(ProcessRunner, StandardInputIsEmptyAndNoOtherDescriptorIsInherited) {
    // A descriptor of this process without close-on-exec must not reach the child.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // read fails on an empty standard input; the /proc test prints "stray" only if the descriptor
    // number exists in the shell.
    const SRun run = Shell("if read line; then echo input; else echo no input; fi; "
                           "[ -e /proc/$$/fd/" +
                           std::to_string(stray) + " ] && echo stray; exit 0");
    ::close(stray);
    ASSERT_TRUE(run.ended) << run.error;
    EXPECT_EQ(run.lines, (Lines{"no input"}));
}

TEST(ProcessRunner, AProgramThatCannotStartIsAFailure) {
    TempDir dir;
    const std::string notExecutable = dir.File("not-executable");
    ASSERT_TRUE(WriteScript(notExecutable, "exit 1\n"));
    ASSERT_EQ(::chmod(notExecutable.c_str(), 0644), 0);
    // Executable, but neither a script nor a program the system can load.
    const std::string noProgram = dir.File("no-program");
    ASSERT_TRUE(WriteScript(noProgram, ""));
    {
        std::FILE* file = std::fopen(noProgram.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("\x7f"
                   "ELF but nothing more",
                   file);
        std::fclose(file);
    }
    // A missing file, a folder, a file without execute permission and one the system cannot load.
    const std::string cases[] = {dir.File("missing"), dir.Path(), notExecutable, noProgram};
    for (const std::string& program : cases) {
        const SRun run = RunProgram(program, {"Corvane", "4.1.0.0"});
        EXPECT_FALSE(run.ended) << program;
        // The exit code stays untouched and the error names the program that failed.
        EXPECT_EQ(run.exitCode, kUntouched) << program;
        EXPECT_NE(run.error.find(program), std::string::npos) << run.error;
        EXPECT_EQ(run.output, "") << program;
    }
}

TEST(ProcessRunner, EndsWhenTheProgramEndsEvenIfItsOwnChildHoldsTheOutput) {
    // The program leaves a background child with the same output behind.
    const auto start = Clock::now();
    // The background sleep keeps the output open for 120 seconds, so the 60-second bound shows Run
    // returned when the shell ended, not at end of file.
    const SRun run = Shell("sleep 120 & echo $!; echo done; exit 1");
    ASSERT_TRUE(run.ended) << run.error;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[1], "done");
    const int grandchild = std::stoi(run.lines[0]);
    // The grandchild is left running by the runner, so it is killed here.
    EXPECT_TRUE(ProcessRuns(grandchild));
    ::kill(grandchild, SIGKILL);
}

TEST(ProcessRunner, StopEndsTheProgram) {
    struct SCase {
        const char* name;
        std::string script;
    };
    // Once with a shell that dies on SIGTERM, once with one that ignores it.
    const SCase cases[] = {
        {"ends on SIGTERM", "echo $$; echo started; while :; do sleep 1; done"},
        {"ignores SIGTERM", "trap '' TERM; echo $$; echo started; while :; do sleep 1; done"},
    };
    for (const SCase& c : cases) {
        CProcessRunner runner;
        std::promise<void> started;
        Lines lines;
        std::string output;
        int exitCode = kUntouched;
        // Run blocks until the program ends, so it runs on another thread while this one calls
        // Stop.
        auto run = std::async(std::launch::async, [&] {
            return runner.Run("/bin/sh", {"-c", c.script}, output, exitCode,
                              [&](const std::string& line) {
                                  lines.push_back(line);
                                  // The promise is set once "started" is printed, so Stop comes
                                  // only after the shell has entered its loop.
                                  if (line == "started")
                                      started.set_value();
                              });
        });
        ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(60)),
                  std::future_status::ready)
            << c.name;
        runner.Stop();
        ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.name;
        // A stopped run is a failure: false, the exit code untouched, and "stopped" in the error.
        EXPECT_FALSE(run.get()) << c.name;
        EXPECT_EQ(exitCode, kUntouched) << c.name;
        EXPECT_NE(runner.LastError().find("stopped"), std::string::npos) << runner.LastError();
        // The first line is the shell's pid; it must be gone even in the case that ignores
        // SIGTERM.
        EXPECT_FALSE(ProcessRuns(std::stoi(lines.at(0)))) << c.name;
        EXPECT_EQ(output.rfind(lines.at(0) + "\nstarted\n", 0), 0u) << c.name;
    }
}

TEST(ProcessRunner, AfterStopNothingIsStarted) {
    TempDir dir;
    const std::string marker = dir.File("ran");
    CProcessRunner runner;
    // Stop before any run marks the runner as stopped for good.
    runner.Stop();
    EXPECT_TRUE(runner.IsStopped());
    std::string output;
    int exitCode = kUntouched;
    EXPECT_FALSE(runner.Run("/bin/sh", {"-c", "touch '" + marker + "'"}, output, exitCode));
    EXPECT_EQ(exitCode, kUntouched);
    // No marker file: the shell was never started.
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

} // namespace
