/*
 * Decides from a file's change time whether today's copy of the description can be reused; a
 * missing file, or a time localtime_r cannot convert, counts as not from today.
 */
#include "updater/DescriptionCache.h"

#include <sys/stat.h>

namespace updater {

bool CDescriptionCache::IsFromToday(const std::string& path, std::time_t now) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    return SameLocalDay(info.st_mtime, now);
}

bool CDescriptionCache::SameLocalDay(std::time_t a, std::time_t b) {
    std::tm dayA{};
    std::tm dayB{};
    if (::localtime_r(&a, &dayA) == nullptr || ::localtime_r(&b, &dayB) == nullptr) {
        return false;
    }
    return dayA.tm_year == dayB.tm_year && dayA.tm_mon == dayB.tm_mon &&
           dayA.tm_mday == dayB.tm_mday;
}

} // namespace updater
