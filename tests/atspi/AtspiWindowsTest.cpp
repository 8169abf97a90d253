/*
 * Checks that a button text typed with mnemonic marks matches the name the accessibility bus
 * reports. Also checks that without a desktop every lookup gives 0 and every message and X11 call
 * fails quietly.
 */
#include "atspi/AtspiWindows.h"
#include "atspi/X11Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>

using atspi::CAtspiWindows;

TEST(AtspiWindows, ButtonNamesMatchWithOrWithoutMnemonicMarks) {
    struct Case {
        const char* name; // as the accessibility bus gives it
        const char* text; // as the user typed it
        bool matches;
    };
    // A & in the typed text is dropped and && stands for one &. Case, an extra letter or a
    // trailing blank breaks the match, while identical strings match even when they hold a &.
    const Case cases[] = {
        {"Stop", "Stop", true},    {"Stop", "&Stop", true},
        {"&Stop", "&Stop", true},  {"Save & Exit", "Save && Exit", true},
        {"Stop", "S&top", true},   {"Stop", "stop", false},
        {"Stop", "&Stopp", false}, {"", "", true},
        {"", "&", false},          {"Stop ", "Stop", false},
        {"A&", "A&", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAtspiWindows::ButtonNameMatches(c.name, c.text), c.matches)
            << "'" << c.name << "' / '" << c.text << "'";
}

// Without a desktop (no session bus, no display) nothing is found and every message goes
// nowhere, without an error or a wait.
TEST(AtspiWindows, WithoutADesktopNothingHappens) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    // Constructed after the variables are cleared, so it finds no bus.
    CAtspiWindows windows;
    EXPECT_EQ(windows.FindTopLevelWindow("Pokeline"), 0u);
    EXPECT_EQ(windows.FindChildWindow(CAtspiWindows::FOUND_HANDLE_BIT | 1, "&Poke"), 0u);
    // Handles zero, one without FOUND_HANDLE_BIT and one with it; the test passes when no message
    // throws or hangs.
    for (monitor::WindowHandle handle : {monitor::WindowHandle{0}, monitor::WindowHandle{0x3A00007},
                                         CAtspiWindows::FOUND_HANDLE_BIT | 5})
        for (auto message : {monitor::WindowMessage::ShowWindow, monitor::WindowMessage::SetFocus,
                             monitor::WindowMessage::Click})
            windows.SendWindowMessage(handle, message);

    // Without DISPLAY the X11 calls report failure for the same number.
    atspi::CX11Windows x11;
    EXPECT_FALSE(x11.Show(0x3A00007));
    EXPECT_FALSE(x11.Focus(0x3A00007));
    EXPECT_FALSE(x11.Describe(0x3A00007).has_value());
}
