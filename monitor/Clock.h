#pragma once
// Source of "now" for everything time-based in the monitor engine, so tests can drive
// time without sleeping.

#include "linkwell/Types.h"

namespace monitor {

class IClock {
public:
    virtual ~IClock() = default;
    // Current local calendar time with milliseconds.
    virtual SYSTEMTIME Now() = 0;
};

} // namespace monitor
