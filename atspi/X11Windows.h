#pragma once
// Top-level windows of the X display by their window id, as `xwininfo` shows it: show,
// raise and focus one, and read the process and title it announces, so that it can be found
// on the accessibility bus.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace atspi {

// What an X window says about itself (_NET_WM_PID, _NET_WM_NAME or WM_NAME).
struct X11WindowInfo {
    std::uint32_t pid = 0; // 0 when the window does not tell
    std::string title;
};

// One connection to the display named by DISPLAY, opened on the first call. Without a
// display, and for ids that name no window, every call does nothing and returns false or
// nullopt; X errors never reach the caller. Not thread-safe: use one object per thread.
class CX11Windows {
public:
    CX11Windows();
    ~CX11Windows();
    CX11Windows(const CX11Windows&) = delete;
    CX11Windows& operator=(const CX11Windows&) = delete;

    // Maps and raises the window.
    bool Show(std::uint32_t window);
    // Asks the window manager to activate the window and gives it the input focus.
    bool Focus(std::uint32_t window);
    std::optional<X11WindowInfo> Describe(std::uint32_t window);

private:
    struct Connection;
    Connection* Connect();
    std::unique_ptr<Connection> m_connection;
    bool m_tried = false;
};

} // namespace atspi
