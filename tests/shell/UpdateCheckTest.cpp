/*
 * Runs CUpdateCheck against fake checker shell scripts written into a temporary folder. It checks
 * the arguments each run gets and which exit code and window choice post the update notice. It
 * also checks that several checks overlap and that Shutdown ends checkers that are still waiting.
 * CNoticeTarget stands in for the window: it records each posted message id under a mutex and
 * takes ownership of the heap string carried in a notice's lParam. The fixture learns what each
 * run received by scanning the folder for files named args.*, one per run.
 */
#include "shell/UpdateCheck.h"

#include "FakeProgram.h"

#include "monitor/WindowMessages.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using monitor_test::TempDir;
using shell_test::FakeCheckerScript;
using shell_test::ProcessRuns;
using shell_test::ReadLines;
using shell_test::WriteScript;
using Lines = std::vector<std::string>;

// One bound for every wait; the gate script's own limit of 1200 polls of 0.05 s also comes to 60
// s.
constexpr auto kDeadline = std::chrono::seconds(60);

// Keeps what is posted, owning the texts as a window would.
class CNoticeTarget : public CNotifyTarget {
public:
    void PostMessage(UINT message, WPARAM, LPARAM lParam) override {
        std::lock_guard lock(m_lock);
        m_messages.push_back(message);
        if (message == UM_UPDATE_NOTICE && lParam != 0) {
            // The poster gives up the string with the message, so the target deletes it after
            // copying, as a window would; a zero lParam carries no text.
            const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
            m_texts.push_back(*text);
        }
    }
    std::vector<UINT> Messages() const {
        std::lock_guard lock(m_lock);
        return m_messages;
    }
    Lines Texts() const {
        std::lock_guard lock(m_lock);
        return m_texts;
    }

private:
    // Mutable so the const accessors can lock it while worker threads post.
    mutable std::mutex m_lock;
    std::vector<UINT> m_messages;
    Lines m_texts;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // The script written at this path is what the check under test runs.
    std::string Checker() const { return CUpdateCheck::ProgramIn(m_dir.Path()); }
    // The argument lists the checkers received, one per run.
    std::vector<Lines> ArgumentsSeen() const {
        std::vector<Lines> seen;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            if (entry.path().filename().string().rfind("args.", 0) == 0)
                seen.push_back(ReadLines(entry.path().string()));
        return seen;
    }
    void RemoveArgumentFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            if (entry.path().filename().string().rfind("args.", 0) == 0)
                std::filesystem::remove(entry.path());
    }

    TempDir m_dir;
    CNoticeTarget m_target;
};

TEST_F(UpdateCheckTest, TheCheckerBesideTheProgramGetsNameAndVersion) {
    EXPECT_EQ(CUpdateCheck::ProgramIn("/opt/corvane/bin"), "/opt/corvane/bin/renewer");
    // A trailing slash gives the same path as none.
    EXPECT_EQ(CUpdateCheck::ProgramIn("/opt/corvane/bin/"), "/opt/corvane/bin/renewer");
    EXPECT_EQ(CUpdateCheck::Arguments(false), (Lines{"Corvane", "4.1.0.0"}));
    // Running with a window adds the two flags after name and version.
    EXPECT_EQ(CUpdateCheck::Arguments(true), (Lines{"Corvane", "4.1.0.0", "-gui", "-force"}));
}

TEST_F(UpdateCheckTest, OnlyAnUpdateFoundWithoutWindowPostsTheNotice) {
    struct SCase {
        bool window;
        int exitCode;
        bool notice;
    };
    // Only exit code 1 without a window posts a notice; every other code, and every run with a
    // window, posts nothing.
    const SCase cases[] = {
        {false, 1, true}, {false, 0, false}, {false, 255, false}, {false, 2, false},
        {true, 1, false}, {true, 0, false},  {true, 255, false},
    };
    for (const SCase& c : cases) {
        const std::string name = (c.window ? "with window, exit " : "without window, exit ") +
                                 std::to_string(c.exitCode);
        // Old argument files are removed so each case sees exactly its own single run.
        RemoveArgumentFiles();
        // Many lines of output: still one notice.
        ASSERT_TRUE(WriteScript(Checker(), FakeCheckerScript(c.exitCode, 500)));
        // A fresh target per case keeps the message count at zero or one.
        CNoticeTarget target;
        {
            CUpdateCheck check(target, Checker());
            ASSERT_TRUE(check.Start(c.window)) << name;
            ASSERT_TRUE(check.WaitIdle(kDeadline)) << name;
            EXPECT_EQ(check.Running(), 0) << name;
        }
        EXPECT_EQ(target.Texts(), c.notice ? Lines{CUpdateCheck::NOTICE_TEXT} : Lines{}) << name;
        EXPECT_EQ(target.Messages().size(), c.notice ? 1u : 0u) << name;
        EXPECT_EQ(ArgumentsSeen(), std::vector<Lines>{CUpdateCheck::Arguments(c.window)}) << name;
    }
    EXPECT_EQ(std::string(CUpdateCheck::NOTICE_TEXT),
              "New update available for Corvane! For more information in Help->Check for "
              "updates...");
}

TEST_F(UpdateCheckTest, ACheckerThatCannotStartReportsNothing) {
    // Three programs that cannot run: the checker path, which no script was written to in this
    // test, a file without execute rights, and the folder itself. Start still succeeds, and
    // nothing is posted.
    const std::string notExecutable = m_dir.File("not-executable");
    ASSERT_TRUE(WriteScript(notExecutable, "exit 1\n"));
    ASSERT_EQ(::chmod(notExecutable.c_str(), 0644), 0);
    for (const std::string& program : {Checker(), notExecutable, m_dir.Path()}) {
        CUpdateCheck check(m_target, program);
        ASSERT_TRUE(check.Start(false)) << program;
        ASSERT_TRUE(check.WaitIdle(kDeadline)) << program;
    }
    EXPECT_TRUE(m_target.Messages().empty());
}

TEST_F(UpdateCheckTest, ChecksRunSideBySideAndEachReportsOnce) {
    // Every checker waits until all three run, so they overlap for sure.
    const std::string gate = m_dir.File("gate");
    ASSERT_TRUE(
        WriteScript(Checker(), FakeCheckerScript(1, 50,
                                                 "n=0; while [ ! -e '" + gate +
                                                     "' ] && [ $n -lt 1200 ]; do sleep 0.05; "
                                                     "n=$((n + 1)); done")));
    CUpdateCheck check(m_target, Checker());
    // All three starts happen before any checker can finish, since each waits for the gate.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(check.Start(false));
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    // Polls until every checker has written its arguments, which shows all three are running.
    while (ArgumentsSeen().size() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ArgumentsSeen().size(), 3u);
    EXPECT_EQ(check.Running(), 3);
    EXPECT_TRUE(m_target.Messages().empty());
    // Creating the gate file releases all three at once.
    WriteScript(gate, "");
    ASSERT_TRUE(check.WaitIdle(kDeadline));
    EXPECT_EQ(m_target.Texts(), Lines(3, CUpdateCheck::NOTICE_TEXT));
    // The finished workers are cleared away by the next check.
    ASSERT_TRUE(check.Start(false));
    ASSERT_TRUE(check.WaitIdle(kDeadline));
    EXPECT_EQ(m_target.Texts().size(), 4u);
}

TEST_F(UpdateCheckTest, ShutdownEndsWaitingCheckersAndPostsNothingMore) {
    // Like a checker whose window waits for its user; when it is ended it reports an update,
    // which must not reach a window that is going away. It writes its process id first.
    const std::string pidFile = m_dir.File("pid");
    // TERM makes the script exit with 1, the exit code that otherwise posts a notice. The pid is
    // written through a temporary file and a rename, so the reader never sees a partial line. Both
    // runs use one pid file, so one line is expected.
    ASSERT_TRUE(WriteScript(Checker(), "trap 'exit 1' TERM\n"
                                       "echo $$ > '" +
                                           pidFile +
                                           ".tmp'\n"
                                           "mv '" +
                                           pidFile + ".tmp' '" + pidFile +
                                           "'\n"
                                           "while :; do sleep 0.1; done\n"));
    auto check = std::make_unique<CUpdateCheck>(m_target, Checker());
    ASSERT_TRUE(check->Start(false));
    // One check without a window and one with it, both waiting.
    ASSERT_TRUE(check->Start(true));
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    Lines pids;
    while (std::chrono::steady_clock::now() < until) {
        pids = ReadLines(pidFile);
        if (!pids.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_EQ(check->Running(), 2);

    const auto start = std::chrono::steady_clock::now();
    check->Shutdown();
    // Shutdown must return within the deadline despite checkers that never end by themselves.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline);
    EXPECT_EQ(check->Running(), 0);
    // The process whose pid was read last must be gone.
    EXPECT_FALSE(ProcessRuns(std::stoi(pids.front())));
    // No new check may start after Shutdown.
    EXPECT_FALSE(check->Start(false));
    check.reset();
    // Checked after destruction, so nothing is posted late either.
    EXPECT_TRUE(m_target.Messages().empty());
}

} // namespace
