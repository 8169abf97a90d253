/*
 * Tests CDescriptionCache on two points: whether two times fall on the same local calendar day,
 * and whether a local copy counts as today's according to its modification time. Times are built
 * at local noon, and file times are set directly with utimensat.
 */
#include "updater/DescriptionCache.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater::CDescriptionCache;

namespace {

// Noon of the given local day, far from any midnight or clock change.
std::time_t LocalNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // -1 lets mktime decide whether daylight saving applies instead of forcing it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetModified(const std::string& path, std::time_t when) {
    // Sets both the access and the modification time to when.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DescriptionCacheTest, SameLocalDayComparesCalendarDays) {
    const std::time_t noon = LocalNoon(2010, 1, 13);
    // Noon plus 11 hours is 23:00 on the same day; plus 13 hours is 01:00 the next day.
    EXPECT_TRUE(CDescriptionCache::SameLocalDay(noon, noon + 11 * 3600));
    EXPECT_FALSE(CDescriptionCache::SameLocalDay(noon, noon + 13 * 3600));
    EXPECT_FALSE(CDescriptionCache::SameLocalDay(noon, LocalNoon(2010, 2, 13)));
    // Same day and month a hundred years apart is another day.
    EXPECT_FALSE(CDescriptionCache::SameLocalDay(noon, LocalNoon(2110, 1, 13)));
}

TEST(DescriptionCacheTest, UsesTheLastChangeOfTheLocalCopy) {
    const TempDir dir;
    const std::string path = dir.File("Corvane.xml");
    const std::time_t now = LocalNoon(2010, 1, 13);
    // A missing file is never from today.
    EXPECT_FALSE(CDescriptionCache::IsFromToday(path, now));

    WriteFile(path, "<update/>");
    SetModified(path, now - 3600);
    EXPECT_TRUE(CDescriptionCache::IsFromToday(path, now));
    // Exactly 24 hours earlier is noon of the previous day.
    SetModified(path, now - 24 * 3600);
    EXPECT_FALSE(CDescriptionCache::IsFromToday(path, now));
}

} // namespace
