/*
 * Checks the static rules of CHexEntryRules without any widget: Value reads text in a base, Format
 * writes a number, Apply accepts or refuses a single edit and returns the resulting text, and
 * Convert and CanConvert switch a text to the other base. The cases are held in tables, each run
 * through the same call, and a failure names the case's text or description.
 */
#include "plugins/kit/HexEntryRules.h"

#include <gtest/gtest.h>

using namespace sending;

namespace {

constexpr auto Hex = ENumberBase::Hexadecimal;
constexpr auto Dec = ENumberBase::Decimal;

TEST(HexEntryRules, ReadsTheValue) {
    struct SCase {
        const char* text;
        ENumberBase base;
        DWORD value;
    };
    // A hex prefix of 0x or 0X is optional. Reading stops at the first character that is not a
    // digit and keeps what came before, so "12G4" gives 0x12 and "G1" gives 0. Empty text or a
    // bare prefix gives 0, and too large a value gives 0xFFFFFFFF. In decimal, "0x10" reads 0
    // because reading stops at the x.
    for (const SCase& c :
         {SCase{"1f", Hex, 0x1F}, SCase{"0x1F", Hex, 0x1F}, SCase{"0X1F", Hex, 0x1F},
          SCase{"FF800000", Hex, 0xFF800000}, SCase{"", Hex, 0}, SCase{"0x", Hex, 0},
          SCase{"G1", Hex, 0}, SCase{"12G4", Hex, 0x12}, SCase{"FFFFFFFFF", Hex, 0xFFFFFFFF},
          SCase{"1000", Dec, 1000}, SCase{"123AB", Dec, 123}, SCase{"0x10", Dec, 0},
          SCase{"", Dec, 0}, SCase{"4294967295", Dec, 0xFFFFFFFF},
          SCase{"99999999999", Dec, 0xFFFFFFFF}}) {
        EXPECT_EQ(CHexEntryRules::Value(c.text, c.base), c.value) << c.text;
    }
}

TEST(HexEntryRules, WritesLowerCaseHexOrDecimal) {
    // Hex is written in lower case without a prefix, and zero is "0".
    EXPECT_EQ(CHexEntryRules::Format(0x10036A, Hex), "10036a");
    EXPECT_EQ(CHexEntryRules::Format(0xFFFFFFFF, Hex), "ffffffff");
    EXPECT_EQ(CHexEntryRules::Format(1000, Dec), "1000");
    EXPECT_EQ(CHexEntryRules::Format(0, Hex), "0");
}

// The cases read the brace triple of edit as replacing the characters from the first index up to
// the second with the string. For example {1, 2, ""} on "0x12" removes the x and gives "012".
struct SEditCase {
    const char* what;
    const char* text;
    SHexEdit edit;
    size_t maxLength;
    const char* result; // null: refused
};

class HexEdits : public testing::TestWithParam<SEditCase> {};

TEST_P(HexEdits, FilterWhatIsTypedPastedAndDeleted) {
    const SEditCase& c = GetParam();
    const auto result = CHexEntryRules::Apply(c.text, c.edit, c.maxLength);
    // The streamed message is evaluated only when the expectation fails, which is exactly when
    // result holds a text, so *result shows the wrongly accepted text.
    if (c.result == nullptr)
        EXPECT_FALSE(result.has_value()) << *result;
    else
        EXPECT_EQ(result.value_or("<refused>"), c.result);
}

// Only a lower-case x is taken, and only right after a leading 0. Any edit that touches or
// precedes the prefix's 0 is refused. The length limit refuses only growth past it, so "123456"
// may still shrink to "12345". Pastes are taken whole or refused whole.
INSTANTIATE_TEST_SUITE_P(
    Edits, HexEdits,
    testing::Values(SEditCase{"digit", "12", {2, 2, "3"}, 8, "123"},
                    SEditCase{"upper-case letter", "12", {2, 2, "F"}, 8, "12F"},
                    SEditCase{"lower-case letter becomes upper case", "12", {1, 1, "a"}, 8, "1A2"},
                    SEditCase{"letter past F", "12", {2, 2, "G"}, 8, nullptr},
                    SEditCase{"blank", "12", {2, 2, " "}, 8, nullptr},
                    SEditCase{"minus", "", {0, 0, "-"}, 8, nullptr},
                    SEditCase{"x after a leading 0", "0", {1, 1, "x"}, 8, "0x"},
                    SEditCase{"x after a leading 0 before digits", "012", {1, 1, "x"}, 8, "0x12"},
                    SEditCase{"x first", "", {0, 0, "x"}, 8, nullptr},
                    SEditCase{"x after another digit", "1", {1, 1, "x"}, 8, nullptr},
                    SEditCase{"second x", "0x1", {3, 3, "x"}, 8, nullptr},
                    SEditCase{"upper-case X", "0", {1, 1, "X"}, 8, nullptr},
                    SEditCase{"backspace on the 0 of 0x", "0x12", {0, 1, ""}, 8, nullptr},
                    SEditCase{"delete on the 0 of 0x", "0x12", {0, 1, ""}, 8, nullptr},
                    SEditCase{"cutting over the 0 of 0x", "0x12", {0, 3, ""}, 8, nullptr},
                    SEditCase{"typing over the 0 of 0x", "0x12", {0, 4, "5"}, 8, nullptr},
                    SEditCase{"typing in front of 0x", "0x12", {0, 0, "5"}, 8, nullptr},
                    SEditCase{"typing between 0 and x", "0x12", {1, 1, "5"}, 8, nullptr},
                    SEditCase{"removing the x", "0x12", {1, 2, ""}, 8, "012"},
                    SEditCase{"removing digits after 0x", "0x12", {2, 4, ""}, 8, "0x"},
                    SEditCase{"backspace on a plain 0", "012", {0, 1, ""}, 8, "12"},
                    SEditCase{"past the length", "1234", {4, 4, "5"}, 4, nullptr},
                    SEditCase{"replacing within the length", "1234", {0, 1, "5"}, 4, "5234"},
                    SEditCase{
                        "shortening a text over the length", "123456", {5, 6, ""}, 4, "12345"},
                    SEditCase{"paste of hex digits", "", {0, 0, "12ab"}, 8, "12AB"},
                    SEditCase{"paste of a prefixed number", "", {0, 0, "0x1f"}, 8, "0x1F"},
                    SEditCase{"paste with a blank", "", {0, 0, "12 34"}, 8, nullptr},
                    SEditCase{"paste with a line feed", "", {0, 0, "12\n"}, 8, nullptr},
                    SEditCase{"paste too long", "", {0, 0, "123456789"}, 8, nullptr}));

// Hex becomes plain decimal digits and decimal becomes upper-case hex with "0x". Empty text or a
// bare prefix yields no value in either base.
TEST(HexEntryRules, ConvertsToTheOtherBase) {
    EXPECT_EQ(CHexEntryRules::Convert("FF", Hex), "255");
    EXPECT_EQ(CHexEntryRules::Convert("0xff800000", Hex), "4286578688");
    EXPECT_EQ(CHexEntryRules::Convert("255", Dec), "0xFF");
    EXPECT_EQ(CHexEntryRules::Convert("1000", Dec), "0x3E8");
    EXPECT_FALSE(CHexEntryRules::Convert("", Hex));
    EXPECT_FALSE(CHexEntryRules::Convert("0x", Hex));
    EXPECT_FALSE(CHexEntryRules::Convert("0x", Dec));
    EXPECT_FALSE(CHexEntryRules::CanConvert(""));
    EXPECT_TRUE(CHexEntryRules::CanConvert("0"));
}

} // namespace
