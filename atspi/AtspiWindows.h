#pragma once
// The desktop's windows as the accessibility bus shows them, for click messages to another
// program: a top-level window is found by its name (the title), a push button inside it by its
// name (the button text, with or without its mnemonic '&'), and a click is the button's
// default action. Qt programs (with accessibility on) and GTK programs take part on X11 and
// Wayland alike.
//
// Handles of the desktop's own windows are X11 window ids: show and focus go to the X
// server, and a click presses the default button of the window, found on the accessibility
// bus by the window's process and title.

#include "atspi/X11Windows.h"
#include "monitor/DesktopWindows.h"

#include <cstdint>
#include <memory>
#include <string>

namespace atspi {

// Threads: one thread at a time uses an object (calls block while the bus answers, at most the
// timeout per call); the process's bus connection is served on that thread from the first
// search on. The bus is joined on the first search; without one (no session bus) nothing is
// found.
class CAtspiWindows final : public monitor::IDesktopWindows {
public:
    // Handles of found objects carry this bit, which no X11 window id has.
    static constexpr monitor::WindowHandle FOUND_HANDLE_BIT = monitor::WindowHandle{1} << 40;
    static constexpr int DEFAULT_TIMEOUT_MS = 2000;

    // Whether windows of the own process are searched. Only an object used beside the
    // thread that serves the program's own windows may find them: that thread cannot answer
    // the bus while it waits for the answer.
    enum class EOwnWindows { Skipped, Found };

    explicit CAtspiWindows(int timeoutMs = DEFAULT_TIMEOUT_MS,
                           EOwnWindows own = EOwnWindows::Skipped);
    ~CAtspiWindows() override;
    CAtspiWindows(const CAtspiWindows&) = delete;
    CAtspiWindows& operator=(const CAtspiWindows&) = delete;

    monitor::WindowHandle FindTopLevelWindow(const std::string& title) override;
    monitor::WindowHandle FindChildWindow(monitor::WindowHandle parent,
                                          const std::string& text) override;
    void SendWindowMessage(monitor::WindowHandle window, monitor::WindowMessage message) override;

    // Whether a button named `name` answers to the text `text`: equal, or equal once the
    // mnemonic marks are taken out ("&Stop" is "Stop"; "&&" is a literal '&').
    static bool ButtonNameMatches(const std::string& name, const std::string& text);

private:
    struct Bus;
    void SendToX11Window(std::uint32_t window, monitor::WindowMessage message);
    std::unique_ptr<Bus> m_bus;
    CX11Windows m_x11;
};

} // namespace atspi
