/*
 * Tests CViolationOptions, the editable copy of the time-violation settings in a CSettingsStore.
 * It loads the stored values and derives which controls are enabled from the click switch and the
 * title/handle mode. The mode is written to the store at once. After Accept and Close every field
 * is stored, while Close alone stores only the title and handle. The handle text is parsed as hex;
 * ParseHandle, FormatHandle and FromStore are also tested on their own.
 */
#include "monitor/ViolationOptions.h"

#include <gtest/gtest.h>

#include <optional>

using monitor::CViolationOptions;
using monitor::ViolationOptionEnables;

namespace {

// The switches alternate on and off so that each field's check differs from its neighbours. The
// handle is stored as a number.
class ViolationOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        settings.m_bTViolationAddLog = 1;
        settings.m_bTViolationTriggerDTR = 0;
        settings.m_bTViolationSendClickMessage = 1;
        settings.m_bTViolationBeep = 0;
        settings.m_bTViolationFromTitle = 1;
        settings.m_sTViolationWindowTitle = "Target";
        settings.m_sTViolationWindowButton = "&Stop";
        settings.m_iTViolationHandler = 0x3A00007;
    }
    CSettingsStore settings{"/nonexistent/Corvane.ini", "/nonexistent"};
};

TEST_F(ViolationOptionsTest, StartsWithTheStoredValues) {
    CViolationOptions o(settings);
    EXPECT_TRUE(o.addLog);
    EXPECT_FALSE(o.triggerDtr);
    EXPECT_TRUE(o.sendClick);
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.FromTitle());
    EXPECT_EQ(o.windowTitle, "Target");
    EXPECT_EQ(o.windowButton, "&Stop");
    // The stored handle is shown as uppercase hex without a 0x prefix.
    EXPECT_EQ(o.handleText, "3A00007");
}

// Steps on the dialog: 'C' toggles the click switch, 'T' and 'H' choose a radio.
struct EnableCase {
    const char* name;
    bool storedClick;
    bool storedFromTitle;
    const char* steps;
    ViolationOptionEnables expected; // radios, test, title, button, handle
};

class EnableRules : public ViolationOptionsTest, public testing::WithParamInterface<EnableCase> {};

// The expected values show that the radios and the test button follow the click switch. On opening
// with the switch off, the title and button fields are enabled in either mode. Switching off in
// handle mode disables all five controls, while switching off in title mode leaves the title and
// button fields enabled.
TEST_P(EnableRules, FollowTheClickSwitchAndTheMode) {
    const EnableCase& c = GetParam();
    settings.m_bTViolationSendClickMessage = c.storedClick ? 1 : 0;
    settings.m_bTViolationFromTitle = c.storedFromTitle ? 1 : 0;
    CViolationOptions o(settings);
    // 'C' flips the click switch through SetSendClick; any other step calls SetFromTitle, passing
    // true only for 'T'.
    for (const char* step = c.steps; *step; ++step) {
        if (*step == 'C')
            o.SetSendClick(!o.sendClick);
        else
            o.SetFromTitle(*step == 'T');
    }
    EXPECT_EQ(o.Enables(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnableRules,
    testing::Values(
        EnableCase{"OpenedOffTitle", false, true, "", {false, false, true, true, false}},
        EnableCase{"OpenedOffHandle", false, false, "", {false, false, true, true, false}},
        EnableCase{"OpenedOnTitle", true, true, "", {true, true, true, true, false}},
        EnableCase{"OpenedOnHandle", true, false, "", {true, true, false, false, true}},
        EnableCase{"SwitchedOnInHandleMode", false, false, "C", {true, true, false, false, true}},
        EnableCase{"HandleModeThenOff", true, true, "HC", {false, false, false, false, false}},
        EnableCase{"TitleModeThenOff", true, false, "TC", {false, false, true, true, false}},
        EnableCase{"OffThenOnAgain", true, false, "CC", {true, true, false, false, true}}),
    [](const testing::TestParamInfo<EnableCase>& p) { return p.param.name; });

// SetFromTitle writes m_bTViolationFromTitle immediately, without Accept or Close.
TEST_F(ViolationOptionsTest, ModeIsStoredAtOnce) {
    CViolationOptions o(settings);
    o.SetFromTitle(false);
    EXPECT_EQ(settings.m_bTViolationFromTitle, 0);
    o.SetFromTitle(true);
    EXPECT_EQ(settings.m_bTViolationFromTitle, 1);
}

// After Accept, Close succeeds and every field is in the store. The handle text "0x1f" is parsed
// as hex, with the prefix and lowercase allowed, giving 0x1F.
TEST_F(ViolationOptionsTest, OkStoresEverything) {
    CViolationOptions o(settings);
    o.addLog = false;
    o.triggerDtr = true;
    o.sendClick = false;
    o.beep = true;
    o.windowTitle = "Other";
    o.windowButton = "Go";
    o.handleText = "0x1f";
    o.Accept();
    EXPECT_TRUE(o.Close());
    EXPECT_EQ(settings.m_bTViolationAddLog, 0);
    EXPECT_EQ(settings.m_bTViolationTriggerDTR, 1);
    EXPECT_EQ(settings.m_bTViolationSendClickMessage, 0);
    EXPECT_EQ(settings.m_bTViolationBeep, 1);
    EXPECT_EQ(settings.m_sTViolationWindowTitle, "Other");
    EXPECT_EQ(settings.m_sTViolationWindowButton, "Go");
    EXPECT_EQ(settings.m_iTViolationHandler, 0x1F);
}

// Without Accept, Close leaves the stored switches unchanged but still writes the title and the
// handle; "ABC" without a prefix is read as hex 0xABC.
TEST_F(ViolationOptionsTest, CancelKeepsTheSwitchesButStoresTheTarget) {
    CViolationOptions o(settings);
    o.addLog = false;
    o.beep = true;
    o.windowTitle = "Other";
    o.handleText = "ABC";
    EXPECT_TRUE(o.Close());
    EXPECT_EQ(settings.m_bTViolationAddLog, 1);
    EXPECT_EQ(settings.m_bTViolationBeep, 0);
    EXPECT_EQ(settings.m_sTViolationWindowTitle, "Other");
    EXPECT_EQ(settings.m_iTViolationHandler, 0xABC);
}

// A handle text that is not hex makes Close return false and keeps the stored handle; Current()
// then reports handle 0.
TEST_F(ViolationOptionsTest, HandleThatIsNoNumberKeepsTheStoredOne) {
    CViolationOptions o(settings);
    o.handleText = "12G";
    EXPECT_FALSE(o.Close());
    EXPECT_EQ(settings.m_iTViolationHandler, 0x3A00007);
    EXPECT_EQ(o.Current().handle, 0u);
}

// Accepted values: empty text or a bare "0x" as 0, an optional 0x/0X prefix, either letter case,
// surrounding spaces, and anything up to 0xFFFFFFFF. Rejected with nullopt: more than 32 bits, a
// non-hex digit, a sign, and a second prefix.
TEST(ViolationHandleText, ParsesHexWithOptionalPrefix) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"", 0u},
        {"0", 0u},
        {"1a2B", 0x1A2Bu},
        {"0x1A2B", 0x1A2Bu},
        {"0X1a", 0x1Au},
        {" 3A00007 ", 0x3A00007u},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"100000000", std::nullopt},
        {"0x", 0u},
        {"12G", std::nullopt},
        {"-1", std::nullopt},
        {"0x0x1", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CViolationOptions::ParseHandle(text), expected) << "'" << text << "'";
    EXPECT_EQ(CViolationOptions::FormatHandle(0xABCDEF), "ABCDEF");
    EXPECT_EQ(CViolationOptions::FormatHandle(0xFFFFFFFF), "FFFFFFFF");
}

// The store keeps the handle as a signed int; -1 reads back as the 32-bit pattern 0xFFFFFFFF.
TEST(ViolationSettingsFromStore, NegativeStoredHandleIsTheSameWindowId) {
    CSettingsStore settings{"/nonexistent/Corvane.ini", "/nonexistent"};
    settings.m_iTViolationHandler = -1;
    EXPECT_EQ(CViolationOptions::FromStore(settings).handle, 0xFFFFFFFFu);
}

} // namespace
