#pragma once
// Local time in a zone the test names instead of the machine's, for the lifetime of the
// guard. A POSIX rule needs no zone files; with a daylight-saving change it makes a test
// that confuses local time with UTC, or one hour with the next, fail on any machine.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testutil {

// Central European rules written out: CET (UTC+1), CEST (UTC+2) from the last Sunday of
// March 01:00 UTC to the last Sunday of October 01:00 UTC.
constexpr const char* kCentralEuropeanZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone = kCentralEuropeanZone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;
    ~ZoneGuard() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

} // namespace testutil
