// The steps of one monitoring session on a fake device: what a connect leaves behind when a
// step fails (log file, port, publishing), what disconnect and shutdown write and in which
// order, and how link state changes are told.

#include "monitor/MonitorSession.h"
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/NoDesktopWindows.h"
#include "monitor/PortGapText.h"

#include "FakeDevice.h"
#include "support/MonitorFakes.h"
#include "support/PipelineFakes.h"
#include "support/TempDir.h"

#include "linkwell/NotifyTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using monitor::CMonitorSession;
using monitor_test::ReadFile;
using monitor_test::TempDir;

namespace {

// Records every message text shown and answers every question or choice in the negative, so no
// prompt can steer a connect or disconnect.
class FakeLogFileUi final : public CLogFileUi {
public:
    void ShowMessage(const std::string& text, const std::string&, Icon) override {
        messages.push_back(text);
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
    bool OpenWithDesktop(const std::string&) override { return false; }
    bool OpenInSpreadsheet(const std::string&, const std::string&) override { return false; }
    void SetMainWindowTitle(const std::string&) override {}

    std::vector<std::string> messages;
};

// Counts Begin and End calls and records the ids of published telegrams. When refuse is set, Begin
// fails and fills in the error text that Connect returns as publishError.
class RecordingSink final : public monitor::ITelegramPublishSink {
public:
    bool Begin(std::string* error) override {
        ++begun;
        if (refuse)
            *error = "no broker";
        return !refuse;
    }
    void Publish(const TelegramStructure::BasicTelegram& telegram) override {
        published.push_back(telegram.m_id);
    }
    void End() override { ++ended; }

    bool refuse = false;
    int begun = 0;
    int ended = 0;
    std::vector<DWORD> published;
};

// The receiving thread posts while the test counts, so the list is guarded by a lock. CountOf
// counts one message id at a time.
class CountingTarget final : public CNotifyTarget {
public:
    void PostMessage(UINT message, WPARAM, LPARAM) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_messages.push_back(message);
    }
    std::size_t CountOf(UINT message) {
        const std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<std::size_t>(std::count(m_messages.begin(), m_messages.end(), message));
    }

private:
    std::mutex m_lock;
    std::vector<UINT> m_messages;
};

constexpr UINT kTelegramMessage = monitor::kMsgTelegramBuffered;

class MonitorSessionTest : public testing::Test {
protected:
    // The log folder gets a trailing slash, so file names are appended directly. ApplySettings
    // runs before the sink is attached.
    MonitorSessionTest() : settings("/nonexistent/Corvane.ini", dir.Path()) {
        settings.m_sLogFilePath = dir.Path() + "/";
        settings.m_bFileExcel = 0;
        auto owned = std::make_unique<CFakeDevice>();
        device = owned.get();
        link.AttachDevice(std::move(owned));
        session.ApplySettings();
        session.SetPublishSink(&sink);
    }

    CMonitorSession::SConnectRequest Request(bool publishingRequired = false) {
        CMonitorSession::SConnectRequest request;
        request.port = "fake0";
        request.moduleType = settings.m_sReceiverType;
        request.target = &target;
        request.messages = {kTelegramMessage, monitor::kMsgReceiveError, monitor::kMsgLinkState};
        request.publishingRequired = publishingRequired;
        return request;
    }

    TempDir dir;
    CSettingsStore settings;
    CLinkwell link;
    CFakeDevice* device = nullptr;
    monitortest::FakeClock clock;
    monitortest::FakeDialogs dialogs;
    monitortest::FakeObserver observer;
    FakeLogFileUi logFileUi;
    CScriptedMessageService messages;
    monitor::CNoDesktopWindows windows;
    CountingTarget target;
    RecordingSink sink;
    // The dispatcher runs each call at once on the calling thread, so work handed to it finishes
    // before the session method returns.
    CMonitorSession session{{link, settings, clock, messages, logFileUi, dialogs, observer},
                            windows,
                            {},
                            [](std::function<void()> call) { call(); },
                            [] { return monitor::ViolationSettings{}; }};
};

// One connect scenario: what is set up (port, publishing required, sink refusing) and what must
// follow (outcome, log file kept, Begin and End counts, error text).
struct ConnectCase {
    const char* name;
    bool portOpens;
    bool publishingRequired;
    bool sinkRefuses;
    CMonitorSession::EConnect outcome;
    bool logFileKept;
    int sinkBegun;
    int sinkEnded;
    const char* publishError;
};

TEST_F(MonitorSessionTest, AConnectLeavesNothingBehindOfTheStepsThatFailed) {
    using E = CMonitorSession::EConnect;
    // The cases show the order of steps. When publishing is required, it begins before the port: a
    // refused Begin leaves the port untouched, and a failed port ends the publishing it began.
    // When publishing is not required and the port fails, Begin is never called.
    const ConnectCase cases[] = {
        {"all goes well", true, false, false, E::Connected, true, 1, 0, ""},
        {"publishing refused while receiving goes on", true, false, true, E::Connected, true, 1, 0,
         "no broker"},
        {"publishing refused where it is required", true, true, true, E::PublishingRefused, false,
         1, 0, "no broker"},
        {"port does not open", false, false, false, E::PortFailed, false, 0, 0, ""},
        {"port does not open after publishing began", false, true, false, E::PortFailed, false, 1,
         1, ""},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so Entries counts only this case's log file.
        TempDir folder;
        settings.m_sLogFilePath = folder.Path() + "/";
        CLinkwell caseLink;
        auto owned = std::make_unique<CFakeDevice>();
        CFakeDevice* caseDevice = owned.get();
        caseLink.AttachDevice(std::move(owned));
        if (!c.portOpens) {
            // Unplugged with open failures enabled, the fake refuses Open.
            caseDevice->SetUnpluggedOpenFails(true);
            caseDevice->Unplug();
        }
        RecordingSink caseSink;
        caseSink.refuse = c.sinkRefuses;
        CMonitorSession caseSession{
            {caseLink, settings, clock, messages, logFileUi, dialogs, observer},
            windows,
            {},
            [](std::function<void()> call) { call(); },
            {}};
        caseSession.ApplySettings();
        caseSession.SetPublishSink(&caseSink);

        const CMonitorSession::SConnectResult result =
            caseSession.Connect(Request(c.publishingRequired));
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.publishError, c.publishError);
        EXPECT_EQ(caseSession.IsConnected(), c.outcome == E::Connected);
        EXPECT_EQ(folder.Entries().size(), c.logFileKept ? 1u : 0u);
        EXPECT_EQ(caseSession.Engine().NeedsNewLogFile(), !c.logFileKept);
        EXPECT_EQ(caseSink.begun, c.sinkBegun);
        EXPECT_EQ(caseSink.ended, c.sinkEnded);
        if (c.outcome == E::PublishingRefused) {
            EXPECT_EQ(caseDevice->OpenCalls(), 0u) << "the port is not touched";
        }
        // The session is disconnected and the sink detached before caseSink is destroyed at the
        // end of the iteration.
        caseSession.Disconnect("fake0", "");
        caseSession.SetPublishSink(nullptr);
    }
}

TEST_F(MonitorSessionTest, DisconnectLogsWhatIsLeftBeforeTheFooterAndShutdownAddsTheSummaryOnce) {
    ASSERT_EQ(session.Connect(Request()).outcome, CMonitorSession::EConnect::Connected);
    device->Feed(monitortest::FourBsFrame(0x01800001));
    // The receiving thread tells of the telegram once it lies in the buffer.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to ten seconds, at 5 ms steps, for the receiving thread's notification.
    while (target.CountOf(kTelegramMessage) == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(target.CountOf(kTelegramMessage), 1u);

    // No tick ran: the telegram is taken by the disconnect itself.
    session.Disconnect("fake0", "night shift");
    EXPECT_FALSE(session.IsConnected());
    EXPECT_FALSE(link.IsReceiveingThreadRunning());
    // Disconnect publishes the telegram it takes, then ends publishing once.
    EXPECT_EQ(sink.published, std::vector<DWORD>{0x01800001u});
    EXPECT_EQ(sink.ended, 1);
    const std::string path = session.LogFile().GetFullPath();
    const std::string afterDisconnect = ReadFile(path);
    const std::size_t line = afterDisconnect.find("1800001");
    const std::size_t comment = afterDisconnect.find("night shift");
    ASSERT_NE(line, std::string::npos) << afterDisconnect;
    ASSERT_NE(comment, std::string::npos) << afterDisconnect;
    // The telegram's line comes before the disconnect comment in the log.
    EXPECT_LT(line, comment);

    const std::string summary = session.Shutdown();
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary, session.StatSummary());
    const std::string afterShutdown = ReadFile(path);
    // Shutdown keeps everything the disconnect wrote and appends the summary after it.
    EXPECT_EQ(afterShutdown.substr(0, afterDisconnect.size()), afterDisconnect);
    EXPECT_NE(afterShutdown.find(summary, afterDisconnect.size()), std::string::npos);
    // A second Shutdown returns nothing and leaves the file as it was.
    EXPECT_EQ(session.Shutdown(), "");
    EXPECT_EQ(ReadFile(path), afterShutdown);
}

// Without a connect there is no log file, so Shutdown returns an empty summary and creates no
// file.
TEST_F(MonitorSessionTest, AShutdownWithoutALogFileWritesNothing) {
    EXPECT_EQ(session.Shutdown(), "");
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(MonitorSessionTest, EachChangeOfTheLinkStateIsToldOnceAndLeavesItsGapLine) {
    const LPARAM moment = 1262304000000; // ms since 1970
    // Before a connect, a link change is not taken as a change.
    EXPECT_FALSE(session.OnLinkState(LINK_LOST, moment).changed) << "not connected";
    ASSERT_EQ(session.Connect(Request()).outcome, CMonitorSession::EConnect::Connected);

    const CMonitorSession::SLinkChange lost = session.OnLinkState(LINK_LOST, moment);
    EXPECT_TRUE(lost.lost);
    EXPECT_TRUE(lost.changed);
    // A second LINK_LOST while already lost, and likewise a second LINK_BACK, reports no change.
    // Only real transitions count.
    EXPECT_FALSE(session.OnLinkState(LINK_LOST, moment + 10).changed);
    const CMonitorSession::SLinkChange back = session.OnLinkState(LINK_BACK, moment + 5000);
    EXPECT_FALSE(back.lost);
    EXPECT_TRUE(back.changed);
    EXPECT_FALSE(session.Engine().IsPortLost());
    EXPECT_FALSE(session.OnLinkState(LINK_BACK, moment + 6000).changed);

    const std::string log = ReadFile(session.LogFile().GetFullPath());
    // The gap line is built from the time the session recorded and the port. The loop below counts
    // how often it occurs, to prove the repeated loss wrote nothing.
    const std::string lostLine = monitor::CPortGapText::LostLine(lost.at, "fake0");
    std::size_t count = 0;
    for (std::size_t at = log.find(lostLine); at != std::string::npos;
         at = log.find(lostLine, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
    session.Disconnect("fake0", "");
}

} // namespace
