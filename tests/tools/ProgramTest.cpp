// The corvane-modulesim program as a user runs it.

#include "LoopbackPorts.h"
#include "PcPort.h"
#include "linkwell/Linkwell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

using Bytes = std::vector<BYTE>;

// The program with its standard output and error on one pipe.
class Program {
public:
    explicit Program(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all{MODULESIM_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, MODULESIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // One line of output without its newline; empty on time-out or end of output.
    std::string readLine(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            if (std::chrono::steady_clock::now() >= deadline || !readMore(50))
                return {};
        }
    }

    // Everything up to the end of the output (the program has ended).
    std::string readAll(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && readMore(50)) {
        }
        return std::exchange(m_buffer, {});
    }

    // The exit code, or -1 when the program has not ended within `timeout`.
    int wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            readMore(20); // keep the pipe drained
        }
        return -1;
    }

    void signal(int sig) { ::kill(m_pid, sig); }

private:
    // False at the end of the output.
    bool readMore(int waitMs) {
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return true;
        char chunk[512];
        const ssize_t n = ::read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

TEST(Program, BadArgumentsGiveAReasonAndExitCode2) {
    Program p({"--mode", "sideways"});
    ASSERT_TRUE(p.running());
    EXPECT_EQ(p.wait(30s), 2);
    const std::string out = p.readAll(5s);
    EXPECT_THAT(out,
                HasSubstr("--mode 'sideways': expected transceiver, receiver, replay or sensor"));
    EXPECT_THAT(out, HasSubstr("--help"));
}

TEST(Program, HelpShowsTheUsage) {
    Program p({"--help"});
    EXPECT_EQ(p.wait(30s), 0);
    EXPECT_THAT(p.readAll(5s), HasSubstr("Usage: corvane-modulesim"));
}

TEST(Program, StartFailureExitsWithCode1) {
    Program p({"--replay", "/nonexistent/session.txt"});
    EXPECT_EQ(p.wait(30s), 1);
    EXPECT_THAT(p.readAll(5s), HasSubstr("/nonexistent/session.txt: cannot open"));
}

TEST(Program, AnswersOnItsPortAndStopsCleanlyOnSignals) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::string link = testing::TempDir() + "modulesim_prog_" +
                                 std::to_string(::getpid()) + "_" + std::to_string(sig);
        Program p({"--no-senders", "--symlink", link, "--quiet"});
        const std::string path = p.readLine(30s);
        ASSERT_THAT(path, testing::StartsWith("/dev/"));
        char target[256] = {};
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(path, target);

        testutil::PcPort pc(link);
        ASSERT_TRUE(pc.isOpen());
        ASSERT_TRUE(pc.write(testutil::commandFrame(0x58, Bytes(9, 0))));
        const Bytes answer = pc.readFrame(20s);
        ASSERT_EQ(answer.size(), 14u);
        EXPECT_EQ(answer[3], 0x98);

        p.signal(sig);
        EXPECT_EQ(p.wait(30s), 0);
        EXPECT_NE(::access(link.c_str(), F_OK), 0) << "symbolic link removed";
    }
}

// A second simulator must not take over the link of one that still runs (it would remove
// it at its exit); a link whose simulator is gone is replaced.
TEST(Program, SymlinkOfARunningSimulatorIsRefusedAStaleOneReplaced) {
    const std::string link = testing::TempDir() + "modulesim_twice_" + std::to_string(::getpid());
    ::unlink(link.c_str());
    std::string firstPath;
    int held = -1;
    {
        Program first({"--no-senders", "--symlink", link, "--quiet"});
        firstPath = first.readLine(30s);
        ASSERT_THAT(firstPath, testing::StartsWith("/dev/"));
        // While its other end is open the terminal keeps its number after the first simulator
        // is gone: a simulator of a test running beside this one cannot be given it and make
        // the stale link lead to a port that runs again.
        held = ::open(firstPath.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(held, 0);

        Program second({"--no-senders", "--symlink", link, "--quiet"});
        EXPECT_EQ(second.wait(30s), 1);
        const std::string out = second.readAll(5s);
        EXPECT_THAT(out, HasSubstr(link));
        EXPECT_THAT(out, HasSubstr("another corvane-modulesim"));
        char target[256] = {};
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(firstPath, target) << "the running simulator keeps its link";

        first.signal(SIGKILL); // gone without removing its link
        EXPECT_NE(first.wait(30s), 0);
    }
    char stale[256] = {};
    ASSERT_GT(::readlink(link.c_str(), stale, sizeof stale - 1), 0) << "a stale link is left";

    Program third({"--no-senders", "--symlink", link, "--quiet"});
    const std::string thirdPath = third.readLine(30s);
    ASSERT_THAT(thirdPath, testing::StartsWith("/dev/"));
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(thirdPath, target);
    ::close(held);
    third.signal(SIGTERM);
    EXPECT_EQ(third.wait(30s), 0);
    EXPECT_NE(::access(link.c_str(), F_OK), 0);
}

TEST(Program, BurstStartsOnceThePortIsOpen) {
    Program p({"--no-senders", "--burst", "50", "--settle", "0", "--quiet"});
    const std::string path = p.readLine(30s);
    ASSERT_FALSE(path.empty());
    testutil::PcPort pc(path);
    ASSERT_TRUE(pc.isOpen());
    for (int i = 0; i < 50; ++i) {
        const Bytes f = pc.readFrame(20s);
        ASSERT_EQ(f.size(), 14u);
        EXPECT_EQ(testutil::decodeRadio(f).m_data, i);
    }
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(30s), 0);
}

// Served on TCP, the module answers through the network back ends; a second program
// cannot take the same TCP port.
TEST(Program, ServesThePortOnTcpRawAndRfc2217) {
    for (const std::string protocol : {"raw", "rfc2217"}) {
        SCOPED_TRACE(protocol);
        // The port is chosen before the program binds it, so another process may take it
        // first: then the program fails (or does not listen there), and another is tried.
        std::unique_ptr<Program> served;
        std::uint16_t port = 0;
        for (int attempt = 0; attempt < 5 && !served; ++attempt) {
            port = testutil::PickTcpPort();
            ASSERT_NE(port, 0);
            served = std::make_unique<Program>(
                std::vector<std::string>{"--no-senders", "--quiet", "--tcp", std::to_string(port),
                                         "--tcp-protocol", protocol});
            if (!testutil::IsListeningOn(served->pid(), port))
                served.reset();
        }
        ASSERT_TRUE(served);
        Program& p = *served;
        ASSERT_THAT(p.readLine(30s), testing::StartsWith("/dev/"));

        Program second({"--no-senders", "--quiet", "--tcp", std::to_string(port)});
        EXPECT_EQ(second.wait(30s), 1);
        EXPECT_THAT(second.readAll(5s), HasSubstr("TCP port " + std::to_string(port)));

        CLinkwell link;
        ASSERT_EQ(link.InitDevice("Serial"), TRUE);
        const std::string scheme = protocol == "raw" ? "tcp" : "rfc2217";
        ASSERT_EQ(link.Open(scheme + "://127.0.0.1:" + std::to_string(port), nullptr), TRUE)
            << link.GetError();
        TelegramStructure::BasicTelegram readBase;
        readBase.encapsulateTCT(0x58, nullptr, 0); // RD_IDBASE
        ASSERT_EQ(link.SendTelegram(&readBase), TRUE);
        TelegramStructure::BasicTelegram answer;
        for (int i = 0; i < 50 && answer.m_org != 0x98; ++i)
            link.ReceiveTelegram(&answer);
        EXPECT_EQ(answer.m_org, 0x98);
        link.Close();
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(30s), 0);
    }
}

} // namespace
