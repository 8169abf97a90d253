#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <chrono>
#include <cstdint>

namespace linkwell {

// Local calendar time of system-clock times, for stamping one telegram after another.
// The calendar conversion (time zone and daylight saving) is asked of the C library only
// when a time falls into another whole second than the one before; within that second the
// milliseconds are put into the calendar fields already known. Offsets change only on
// whole seconds, so every result equals ToLocalTime of the same time, also across a
// minute, day or daylight-saving boundary and when the clock goes back.
//
// Not thread-safe: one cache per thread that stamps.
class LINKWELL_EXPORT CLocalTimeCache {
public:
    // As ToLocalTime(time): the local calendar time cut to whole milliseconds.
    SYSTEMTIME ToLocal(std::chrono::system_clock::time_point time);

    // How often the C library was asked so far (for tests of the caching itself).
    std::uint64_t Conversions() const { return m_conversions; }

private:
    bool m_valid = false;
    std::int64_t m_second = 0; // whole seconds since the epoch of m_fields
    SYSTEMTIME m_fields{};     // calendar fields of m_second, milliseconds 0
    std::uint64_t m_conversions = 0;
};

} // namespace linkwell
