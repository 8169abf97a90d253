#pragma once
// Where CProductStatistics reports time-limit events; CViolationHandler is the real one.

#include "monitor/StatEntry.h"

namespace monitor {

class IViolationSink {
public:
    virtual ~IViolationSink() = default;
    // A counted violation; `entry` already carries the new count and elapsed time, `now` is
    // the scan time.
    virtual void OnViolation(const StatEntry& entry, const SYSTEMTIME& now) = 0;
    // A telegram of a limited sender came within its limit.
    virtual void ReleaseDtr() = 0;
};

} // namespace monitor
