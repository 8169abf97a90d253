/*
 * Reads the clock from the library's local time of the machine.
 */
#include "monitor/SystemClock.h"

#include "linkwell/LocalTime.h"

namespace monitor {

SYSTEMTIME CSystemClock::Now() { return linkwell::LocalTimeNow(); }

} // namespace monitor
