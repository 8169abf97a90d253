/*
 * Checks the number readers used for profile attributes. ReadInteger uses hex after 0x or 0X,
 * octal after a leading 0 and decimal otherwise. It skips leading blanks, takes a sign and stops
 * at the first character its base cannot use. ReadReal returns a single-precision value widened to
 * double.
 */
#include "profiles/ProfileNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct IntegerCase {
    const char* text;
    std::int32_t expected;
};

TEST(ProfileNumberTest, IntegersDetectTheirBaseAndStopAtTheFirstForeignCharacter) {
    const IntegerCase cases[] = {
        {"0x07", 7},  {"7", 7},           {"07", 7},    {"08", 0},     {"010", 8},
        {"0X1f", 31}, {"-3", -3},         {"+12", 12},  {"12abc", 12}, {"", 0},
        {"abc", 0},   {"0xFFFFFFFF", -1}, {"255", 255}, {"0x0B", 11},  {" 5", 5},
    };
    // '08' gives 0 because 8 is not an octal digit. '0xFFFFFFFF' wraps to -1 in 32 bits. Text with
    // no digits gives 0.
    for (const IntegerCase& c : cases)
        EXPECT_EQ(profilenumber::ReadInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ProfileNumberTest, RealsAreReadInSinglePrecision) {
    EXPECT_EQ(profilenumber::ReadReal("-40"), -40.0);
    // 0.1 has no exact binary form, so its float value differs from the double 0.1.
    EXPECT_EQ(profilenumber::ReadReal("0.1"), static_cast<double>(0.1f));
    EXPECT_NE(profilenumber::ReadReal("0.1"), 0.1);
    EXPECT_EQ(profilenumber::ReadReal("x"), 0.0);
}

} // namespace
