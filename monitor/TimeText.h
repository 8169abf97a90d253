#pragma once
// The date and time texts of the log window, the log file, the statistics list and the
// status bar, built by hand like the rest of a log line (see LineFormat.h). Each function
// appends to `out`; fields are zero-padded decimal numbers of the SYSTEMTIME as it stands
// (local time, no conversion, no range check).

#include "linkwell/Types.h"

#include <string>

namespace monitor {

// Stateless.
class CTimeText {
public:
    // "hh:mm:ss"
    static void AppendClock(std::string& out, const SYSTEMTIME& time);
    // "hh:mm:ss" and the milliseconds, three digits, after `separator` ("hh:mm:ss.mmm").
    static void AppendClockMs(std::string& out, const SYSTEMTIME& time, char separator);
    // "dd.mm.yyyy": the year padded to `yearDigits` digits (2 or 4), never cut.
    static void AppendDayFirstDate(std::string& out, const SYSTEMTIME& time, int yearDigits);
    // "yyyy.mm.dd"
    static void AppendYearFirstDate(std::string& out, const SYSTEMTIME& time);
};

} // namespace monitor
