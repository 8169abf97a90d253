#pragma once
// Receive times on the wire: ISO 8601 with milliseconds and the UTC offset, so that a reader
// in another time zone (or after a change of daylight saving) still gets the same instant.

#include "linkwell/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace site {

// `local` (local calendar time of this machine) as "YYYY-MM-DDThh:mm:ss.mmm+hh:mm".
std::string FormatIsoTime(const SYSTEMTIME& local);

// The instant of an ISO 8601 time ("YYYY-MM-DDThh:mm:ss", optional ".m" to ".mmm", then "Z"
// or "+hh:mm"/"-hh:mm") as this machine's local time; nothing for any other text or an
// impossible date. Thread-safe.
std::optional<SYSTEMTIME> ParseIsoTime(std::string_view text);

} // namespace site
