#pragma once

#include <ctime>
#include <string>

namespace updater {

// The local copy of the description file is downloaded at most once a calendar day.
class CDescriptionCache {
public:
    // True when `path` exists and was last changed on the local calendar day of `now`.
    static bool IsFromToday(const std::string& path, std::time_t now);
    // True when both instants fall on the same local calendar day.
    static bool SameLocalDay(std::time_t a, std::time_t b);
};

} // namespace updater
