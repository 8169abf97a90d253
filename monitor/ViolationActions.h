#pragma once
// The outside effects of a time-limit violation, done by the front end: writing the log
// file, messages to another program's window, the DTR line of the port, the beep.

#include <cstdint>
#include <functional>
#include <string>

namespace monitor {

// A window of another program; 0 is "no window".
using WindowHandle = std::uintptr_t;

enum class WindowMessage {
    SetFocus,
    ShowWindow, // show state 0, as sent in handle mode
    Click,      // a button click
};

// Where a click message goes: by title the top-level window of that title and its button
// of that text, else the window handle.
struct ClickTarget {
    bool fromTitle = true;
    std::string windowTitle;
    std::string windowButton;
    WindowHandle handle = 0;

    bool operator==(const ClickTarget&) const = default;
};

enum class ClickResult { Sent, NoWindow, NoButton };

// Called on the user-interface thread. Failures are not reported back: the actions never
// stop receiving.
class IViolationActions {
public:
    virtual ~IViolationActions() = default;
    // Appends a text to the open log file.
    virtual void WriteLog(const std::string& text) = 0;
    // Sends the click messages to `target` (see CClickMessage) without waiting for the
    // target program; `done` (may be empty) gets the result on the user-interface thread,
    // later or before this call returns.
    virtual void SendClick(const ClickTarget& target, std::function<void(ClickResult)> done) = 0;
    // Switches the DTR line of the open port on or off.
    virtual void SetDtr(bool on) = 0;
    virtual void Beep() = 0;
};

} // namespace monitor
