#pragma once
// The outside effects of a time-limit violation, done by the front end: writing the log
// file, messages to another program's window, the DTR line of the port, the beep.

#include <cstdint>
#include <string>

namespace monitor {

// A window of another program; 0 is "no window".
using WindowHandle = std::uintptr_t;

enum class WindowMessage {
    SetFocus,
    ShowWindow, // show state 0, as sent in handle mode
    Click,      // a button click
};

// Called on the user-interface thread. Failures are not reported back: the actions never
// stop receiving.
class IViolationActions {
public:
    virtual ~IViolationActions() = default;
    // Appends a text to the open log file.
    virtual void WriteLog(const std::string& text) = 0;
    // The top-level window whose title is exactly `title`, or 0.
    virtual WindowHandle FindTopLevelWindow(const std::string& title) = 0;
    // The child of `parent` whose text is exactly `text`, or 0.
    virtual WindowHandle FindChildWindow(WindowHandle parent, const std::string& text) = 0;
    virtual void SendWindowMessage(WindowHandle window, WindowMessage message) = 0;
    // Switches the DTR line of the open port on or off.
    virtual void SetDtr(bool on) = 0;
    virtual void Beep() = 0;
};

} // namespace monitor
