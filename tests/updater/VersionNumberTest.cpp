#include "updater/VersionNumber.h"

#include <gtest/gtest.h>

#include <climits>

using updater::CVersionNumber;

namespace {

struct SCompareCase {
    const char* released;
    const char* installed;
    int expected;
};

TEST(VersionNumberTest, ComparesNumberByNumberNotAsText) {
    const SCompareCase cases[] = {
        {"4.1.0.10", "4.1.0.2", 1}, // as text "10" < "2"; as numbers newer
        {"4.1.0.2", "4.1.0.2", 0},
        {"4.1", "4.1.0.2", -1}, // missing numbers count as 0
        {"4.1.0.0", "4.1", 0},
        {"5.0.0.0", "4.9.9.9", 1},
        {"4.0.9.9", "4.1.0.0", -1},
        {"", "0.0.0.0", 0}, // a description without version reads as 0.0.0.0
        {"", "4.1.0.2", -1},
        {"4.1.0.2", "", 1},
        {"4.1.x.7", "4.1.0.0", 0},   // reading stops at the first text that does not fit
        {" 4. 2", "4.1.9.9", 1},     // blanks before a number are skipped as by "%d"
        {"4.1.0.2.9", "4.1.0.2", 0}, // a fifth number is not looked at
    };
    for (const SCompareCase& c : cases) {
        EXPECT_EQ(CVersionNumber::Compare(c.released, c.installed), c.expected)
            << c.released << " against " << c.installed;
    }
}

TEST(VersionNumberTest, HugeAndSignedNumbersStayInRange) {
    EXPECT_EQ(CVersionNumber::Read("99999999999999999999.-3.+4"),
              (CVersionNumber::Numbers{INT_MAX, -3, 4, 0}));
    EXPECT_EQ(CVersionNumber::Read("-99999999999999999999"),
              (CVersionNumber::Numbers{INT_MIN, 0, 0, 0}));
    EXPECT_EQ(CVersionNumber::Compare("99999999999999999999", "2147483647"), 0);
}

} // namespace
