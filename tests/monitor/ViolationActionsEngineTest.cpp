// Time-limit violations through the whole engine: the receive tick scans the limits and the
// real actions write the log file, click, switch DTR and beep.
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorViolationActions.h"
#include "monitor/ViolationHandler.h"

#include "support/DesktopFakes.h"
#include "support/PipelineFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using monitor::CMonitorEngine;
using monitor::CMonitorViolationActions;
using monitor::CViolationHandler;
using monitor::ViolationSettings;
using monitortest::DtrDevice;
using monitortest::FakeClock;
using monitortest::FakeLogSink;
using monitortest::FakeObserver;
using monitortest::FakeSource;
using monitortest::FakeWindows;
using monitortest::FourBsFrame;
using monitortest::Received;
using testing::ElementsAre;

constexpr DWORD kId = 0x01800001; // the 4BS sender of FourBsFrame, ORG 7, status 0

class ViolationActionsEngineTest : public testing::Test {
protected:
    void SetUp() override {
        settings.m_bFileExcel = 0;
        link.AttachDevice(std::make_unique<DtrDevice>(dtr));
        engine.SetViolationSink(&handler);
    }

    void Configure(bool addLog, bool click, bool triggerDtr, bool beep) {
        ViolationSettings s;
        s.addLog = addLog;
        s.sendClick = click;
        s.triggerDtr = triggerDtr;
        s.beep = beep;
        s.windowTitle = "Pokeline";
        s.windowButton = "&Poke";
        handler.SetSettings(s);
    }

    // A telegram of the sender, received `atMs` after the base time, in one receive tick.
    void Receive(int atMs) {
        clock.Set(atMs);
        source.queue.push_back(Received(FourBsFrame(), atMs));
        engine.Poll(source);
    }

    // Receive ticks every 100 ms from `fromMs` up to and including `toMs`.
    void TickUntil(int fromMs, int toMs) {
        for (int ms = fromMs; ms <= toMs; ms += 100) {
            clock.Set(ms);
            engine.Poll(source);
        }
    }

    std::vector<std::string> ViolationLines() const {
        std::vector<std::string> lines;
        for (const std::string& text : log.written)
            if (text.rfind("****** TViolation", 0) == 0)
                lines.push_back(text);
        return lines;
    }

    FakeClock clock;
    CSettingsStore settings{"/nonexistent/Corvane.ini", "/nonexistent"};
    FakeLogSink log;
    FakeObserver observer;
    FakeSource source;
    CMonitorEngine engine{clock, settings, log, observer};
    std::vector<std::string> dtr;
    CLinkwell link;
    FakeWindows windows;
    int beeps = 0;
    // The clicks' results are not needed here: they are called where they arrive.
    CMonitorViolationActions actions{engine, link, windows, [this] { ++beeps; },
                                     [](std::function<void()> call) { call(); }};
    CViolationHandler handler{actions};
};

TEST_F(ViolationActionsEngineTest, SilentSenderGivesOneViolationPerLimit) {
    Configure(true, false, false, false);
    Receive(0);
    ASSERT_EQ(engine.Statistics().SetTimeLimit(7, kId, 0, 1000), 0);

    TickUntil(100, 3500);

    EXPECT_EQ(engine.Statistics().Entries()[0].m_violationCount, 3);
    const auto lines = ViolationLines();
    ASSERT_EQ(lines.size(), 3u);
    // The tick after the limit counts; every count restarts the wait, so the third comes
    // 3.3 s after the telegram and reports the whole silence since it.
    EXPECT_EQ(lines[2], "****** TViolation at : 09:45:30, 300 ID:0x1800001, CHOICE:7, "
                        "STATUS:0x0, TLIMIT:1000[ms], Time ellapsed since last telegram: 3300 "
                        "[ms] ******\n");
    EXPECT_EQ(lines[0].substr(0, 37), "****** TViolation at : 09:45:28, 100 ");
    EXPECT_NE(lines[0].find("Time ellapsed since last telegram: 1100 [ms]"), std::string::npos);
    // The lines reach the file at once, after the telegram's own line.
    EXPECT_EQ(log.flushedText.substr(log.flushedText.size() - lines[2].size()), lines[2]);
}

// A violation touches the violating sender's entry last; the summary still names the time
// of the last telegram, which came from another sender after it.
TEST_F(ViolationActionsEngineTest, SummaryKeepsTheLastTelegramsTimeAfterAViolation) {
    Configure(true, false, false, false);
    Receive(0);
    ASSERT_EQ(engine.Statistics().SetTimeLimit(7, kId, 0, 2500), 0);
    clock.Set(1800);
    source.queue.push_back(Received(FourBsFrame(0x01800002), 1800));
    engine.Poll(source);
    TickUntil(1900, 2600);
    ASSERT_EQ(ViolationLines().size(), 1u);

    EXPECT_EQ(engine.SummaryInput("/logs/", "x.txt").lastReception, monitortest::At(1800));
}

TEST_F(ViolationActionsEngineTest, EveryActionRunsInItsOrder) {
    Configure(true, true, true, true);
    windows.topLevel = 11;
    windows.child = 12;
    Receive(0);
    engine.Statistics().SetTimeLimit(7, kId, 0, 1000);
    TickUntil(100, 1100);

    ASSERT_EQ(ViolationLines().size(), 1u);
    actions.WaitForClicks();
    EXPECT_THAT(windows.calls, ElementsAre("find 'Pokeline'", "focus 11", "child 11 '&Poke'",
                                           "focus 12", "click 12"));
    EXPECT_THAT(dtr, ElementsAre("on"));
    EXPECT_EQ(beeps, 1);
}

struct DtrCase {
    const char* name;
    int secondAtMs; // reception of the second telegram
    int limitMs;
    bool triggerDtr;
    bool expectOff;
};

class DtrRelease : public ViolationActionsEngineTest,
                   public testing::WithParamInterface<DtrCase> {};

TEST_P(DtrRelease, TelegramWithinItsLimitSwitchesDtrOff) {
    const DtrCase& c = GetParam();
    Configure(false, false, c.triggerDtr, false);
    Receive(0);
    engine.Statistics().SetTimeLimit(7, kId, 0, c.limitMs);
    Receive(c.secondAtMs);
    if (c.expectOff)
        EXPECT_THAT(dtr, ElementsAre("off"));
    else
        EXPECT_THAT(dtr, testing::Not(testing::Contains("off")));
}

INSTANTIATE_TEST_SUITE_P(Cases, DtrRelease,
                         testing::Values(DtrCase{"InTime", 900, 1000, true, true},
                                         DtrCase{"Late", 1100, 1000, true, false},
                                         DtrCase{"DtrActionOff", 900, 1000, false, false},
                                         DtrCase{"NoLimit", 900, 0, true, false}),
                         [](const testing::TestParamInfo<DtrCase>& p) { return p.param.name; });

TEST_F(ViolationActionsEngineTest, LimitZeroNeverActs) {
    Configure(true, true, true, true);
    windows.topLevel = 11;
    windows.child = 12;
    Receive(0);
    engine.Statistics().SetTimeLimit(7, kId, 0, 1000);
    engine.Statistics().SetTimeLimit(7, kId, 0, 0);
    TickUntil(100, 10000);

    EXPECT_EQ(engine.Statistics().Entries()[0].m_violationCount, 0);
    EXPECT_TRUE(ViolationLines().empty());
    actions.WaitForClicks();
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_TRUE(dtr.empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(ViolationActionsEngineTest, FailuresNeverStopReceiving) {
    Configure(true, true, true, false);
    auto device = std::make_unique<DtrDevice>(dtr);
    device->dtrResult = FALSE; // a back end without a DTR line
    link.AttachDevice(std::move(device));
    log.writeResults = {monitor::kLogWriteOk, monitor::kLogWriteFailed};
    Receive(0); // window and button missing: nothing found
    engine.Statistics().SetTimeLimit(7, kId, 0, 100);
    // Each click has run before the next tick (a click still waiting is not queued twice).
    for (int ms = 100; ms <= 300; ms += 100) {
        TickUntil(ms, ms);
        actions.WaitForClicks();
    }
    Receive(350);
    Receive(400); // within the limit again

    EXPECT_EQ(engine.Statistics().Entries()[0].m_violationCount, 2);
    EXPECT_EQ(engine.Statistics().Entries()[0].NumberOfOriginalTelegram, 3.0);
    actions.WaitForClicks();
    EXPECT_THAT(windows.calls, ElementsAre("find 'Pokeline'", "find 'Pokeline'"));
    EXPECT_THAT(dtr, ElementsAre("on", "on", "off"));
    EXPECT_TRUE(engine.LogWriteError()) << "the failed line is shown in the status bar";
}

} // namespace
