#pragma once
// What the click target tool knows and decides: how many clicks its button received and when
// the last one came, and how a click is sent to a button of another program's window.

#include "monitor/DesktopWindows.h"

#include <string>

// User-interface thread only.
class CPokeline {
public:
    // A click on the own button at the local time `hh:mm:ss.mmm`.
    void Poke(const std::string& time);
    int Clicks() const { return m_clicks; }
    // "Clicks received: N".
    std::string CountText() const;
    // "Last click: hh:mm:ss.mmm", or "Last click: none".
    std::string LastText() const;

    // Sends a click to the button `button` of the window titled `title`, the way a time-limit
    // violation does, and says what happened.
    static std::string SendClick(monitor::IDesktopWindows& windows, const std::string& title,
                                 const std::string& button);

private:
    int m_clicks = 0;
    std::string m_last;
};
