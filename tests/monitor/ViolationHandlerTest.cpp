/*
 * Tests CViolationHandler against FakeActions, which records each action as a string such as
 * "focus 100". The tests cover the violation log line, which actions OnViolation runs and in what
 * order for given settings, and how far the click gets when the window or button lookup finds
 * nothing. They also check that ReleaseDtr depends on the DTR switch and that TestClick reports
 * through FakeDialogs and a callback.
 */
#include "monitor/ViolationHandler.h"
#include "support/MonitorFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using monitor::CViolationHandler;
using monitor::StatEntry;
using monitor::ViolationSettings;
using monitortest::FakeActions;
using monitortest::FakeDialogs;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Every field of this entry appears in the log line: the id as unpadded lowercase hex (0xabcdef),
// org as CHOICE, status as hex, and limit and elapsed time in milliseconds.
StatEntry LimitedEntry() {
    StatEntry e;
    e.m_id = 0x00ABCDEF;
    e.m_org = 3;
    e.m_status = 0x30;
    e.m_timeLimit = 1000;
    e.m_elapsedSinceLast = 2345;
    return e;
}

// Milliseconds 7 are printed as three digits, "007", after the ", " that follows the seconds.
TEST(ViolationHandler, LogLineText) {
    SYSTEMTIME now = monitortest::At(0);
    now.wMilliseconds = 7;
    EXPECT_EQ(CViolationHandler::FormatLogLine(LimitedEntry(), now),
              "****** TViolation at : 09:45:27, 007 ID:0xabcdef, CHOICE:3, STATUS:0x30, "
              "TLIMIT:1000[ms], Time ellapsed since last telegram: 2345 [ms] ******\n");
}

struct ActionCase {
    const char* name;
    ViolationSettings settings;
    std::vector<std::string> calls;
};

// Sets the four action switches. fromTitle chooses between finding the click target by window
// title and using `handle`. Title and button keep their defaults, which the expected calls below
// show.
ViolationSettings With(bool addLog, bool click, bool dtr, bool beep, bool fromTitle = true,
                       monitor::WindowHandle handle = 0) {
    ViolationSettings s;
    s.addLog = addLog;
    s.sendClick = click;
    s.triggerDtr = dtr;
    s.beep = beep;
    s.fromTitle = fromTitle;
    s.handle = handle;
    return s;
}

class ViolationActionTest : public testing::TestWithParam<ActionCase> {};

TEST_P(ViolationActionTest, RunsTheChosenActionsInOrder) {
    FakeActions actions;
    actions.topLevel = 100;
    actions.child = 200;
    // topLevel and child are what the fake returns for the window and button lookups; non-zero
    // values let the whole title path run.
    CViolationHandler handler(actions, GetParam().settings);
    handler.OnViolation(LimitedEntry(), monitortest::At(0));
    EXPECT_THAT(actions.calls, ElementsAreArray(GetParam().calls));
}

// With every switch on, the order is log, click sequence, DTR, beep. By title, the click finds the
// window, focuses it, looks up the button inside it, then focuses and clicks the button. By
// handle, it shows, focuses and clicks the stored handle, which the fake prints in decimal (0x4711
// as 18193).
INSTANTIATE_TEST_SUITE_P(
    Settings, ViolationActionTest,
    testing::Values(ActionCase{"Nothing", With(false, false, false, false), {}},
                    ActionCase{"All",
                               With(true, true, true, true),
                               {"log", "find 'KBX62_SW  V.1.0.0.1 '", "focus 100",
                                "child 100 '&Stop'", "focus 200", "click 200", "dtr on", "beep"}},
                    ActionCase{"LogOnly", With(true, false, false, false), {"log"}},
                    ActionCase{"DtrAndBeep", With(false, false, true, true), {"dtr on", "beep"}},
                    ActionCase{"ClickByHandle",
                               With(false, true, false, false, false, 0x4711),
                               {"show 18193", "focus 18193", "click 18193"}},
                    // Handle 0 is the null window: the messages go nowhere.
                    ActionCase{"ClickByNullHandle",
                               With(false, true, false, false, false, 0),
                               {"show 0", "focus 0", "click 0"}}),
    [](const testing::TestParamInfo<ActionCase>& p) { return p.param.name; });

// At first the fake finds no window, so the click stops after the find and shows no message. With
// top-level window 5 present, the click focuses it and looks up the button, which is still
// missing, so no click follows.
TEST(ViolationHandler, MissingTargetWindowIsSilentDuringReceiving) {
    FakeActions actions;
    CViolationHandler handler(actions, With(false, true, false, false));
    handler.OnViolation(LimitedEntry(), monitortest::At(0));
    EXPECT_THAT(actions.calls, ElementsAre("find 'KBX62_SW  V.1.0.0.1 '"));

    actions.calls.clear();
    actions.topLevel = 5;
    handler.OnViolation(LimitedEntry(), monitortest::At(0));
    EXPECT_THAT(actions.calls,
                ElementsAre("find 'KBX62_SW  V.1.0.0.1 '", "focus 5", "child 5 '&Stop'"));
}

// ReleaseDtr sends "dtr off" only while the current settings have triggerDtr on; SetSettings swaps
// the settings between the two calls.
TEST(ViolationHandler, ReleaseDtrOnlyWhenTheDtrActionIsOn) {
    FakeActions actions;
    CViolationHandler handler(actions, With(false, false, false, false));
    handler.ReleaseDtr();
    EXPECT_TRUE(actions.calls.empty());
    handler.SetSettings(With(false, false, true, false));
    handler.ReleaseDtr();
    EXPECT_THAT(actions.calls, ElementsAre("dtr off"));
}

// TestClick works on the values passed in and reports each outcome through the callback. A missing
// window and then a missing button each give false and one dialog message. Once both exist, button
// 10 is clicked, true is reported and no message is shown.
TEST(ViolationHandler, TestClickReportsWhatIsMissing) {
    FakeActions actions;
    FakeDialogs dialogs;
    CViolationHandler handler(actions);
    ViolationSettings values;
    values.windowTitle = "Target";
    values.windowButton = "Go";

    std::vector<bool> sent;
    const auto record = [&sent](bool s) { sent.push_back(s); };
    handler.TestClick(values, dialogs, record);
    actions.topLevel = 9;
    handler.TestClick(values, dialogs, record);
    actions.child = 10;
    handler.TestClick(values, dialogs, record);
    EXPECT_THAT(sent, ElementsAre(false, false, true));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Window with title 'Target' not found!");
    EXPECT_EQ(dialogs.messages[1].text,
              "Window 'Target' contains no button with name 'Go' not found!");
    EXPECT_EQ(actions.calls.back(), "click 10");
}

} // namespace
