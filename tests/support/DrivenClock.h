#pragma once
// A local clock the tests set by hand, and local times to set it to.

#include "monitor/Clock.h"

namespace monitortest {

inline SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

class DrivenClock final : public monitor::IClock {
public:
    SYSTEMTIME now = Time(2026, 3, 10, 14, 30, 25, 400);
    SYSTEMTIME Now() override { return now; }
};

} // namespace monitortest
