#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <chrono>

namespace linkwell {

// `time` as local calendar time (the system's time zone and daylight saving), cut to whole
// milliseconds. Thread-safe.
LINKWELL_EXPORT SYSTEMTIME ToLocalTime(std::chrono::system_clock::time_point time);
// The current local time.
LINKWELL_EXPORT SYSTEMTIME LocalTimeNow();

} // namespace linkwell
