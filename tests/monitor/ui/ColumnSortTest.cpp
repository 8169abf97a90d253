/*
 * Checks the sort helpers of the monitor's lists. ParseDecimalNumber decides which cell texts
 * count as decimal numbers. ChooseSortKind sorts a column by number only when its numbers
 * outnumber its other cells. SortLineOrder returns line indices in sorted order, and CompareTexts
 * orders texts by ASCII case-insensitive comparison first, then by bytes. The local Sorted helper
 * maps an index order back to cell texts, so expectations read as values.
 */
#include "monitor/ui/ColumnSort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ColumnSort;

namespace {

// The cells in the order SortLineOrder gives.
std::vector<std::string> Sorted(const std::vector<std::string>& cells, bool ascending) {
    // SortLineOrder yields indices into `cells`; at() makes an index out of range fail loudly
    // instead of reading past the end.
    std::vector<std::string> out;
    for (std::size_t line : SortLineOrder(cells, ascending))
        out.push_back(cells.at(line));
    return out;
}

} // namespace

// Leading and trailing blanks, a sign, a missing integer or fraction part, an exponent and leading
// zeros are all accepted.
TEST(ParseDecimalNumber, AcceptsWholeDecimalNumbers) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1", 1.0},  {"-1.000", -1.0}, {"0.125", 0.125}, {" 2.5\t", 2.5}, {".5", 0.5}, {"3.", 3.0},
        {"+7", 7.0}, {"1e3", 1000.0},  {"2.5E-1", 0.25}, {"0042", 42.0},  {"-0", 0.0},
    };
    // SCOPED_TRACE names the text in any failure, so the failing case is known.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = ParseDecimalNumber(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_DOUBLE_EQ(*value, c.value);
    }
}

TEST(ParseDecimalNumber, RejectsEverythingElse) {
    // Hexadecimal cells, times and dates of the monitor's lists must sort as texts.
    for (const char* text :
         {"", "   ", "0x1A", "0X00", "inf", "-nan", "NAN", "12:30:00.123", "01.02.2024", "1,5",
          "abc", "1e", "-", "+-1", "1 2", "--1", "1.2.3", "e5", "RRT"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDecimalNumber(text).has_value());
    }
}

// Too large or too small a magnitude still counts as a number: it reads as plus or minus infinity
// or as zero instead of no value.
TEST(ParseDecimalNumber, OutOfRangeReadsAsInfinityOrZero) {
    EXPECT_EQ(ParseDecimalNumber("1e999"), std::optional<double>(INFINITY));
    EXPECT_EQ(ParseDecimalNumber("-1e999"), std::optional<double>(-INFINITY));
    EXPECT_EQ(ParseDecimalNumber("1e-999"), std::optional<double>(0.0));
}

// {"1", "2", "x"} has 2 numbers against 1 text, so it is numeric. {"1", "x"} is 1 against 1, so it
// stays text.
TEST(ChooseSortKind, NumericOnlyWithAMajorityOfNumbers) {
    const struct {
        std::vector<std::string> cells;
        ESortKind kind;
    } cases[] = {
        {{"1", "2", "x"}, ESortKind::Numeric},
        {{"1", "x"}, ESortKind::Text},    // a tie is not "more"
        {{"1", "", ""}, ESortKind::Text}, // empty cells are no numbers
        {{"0x10", "0x2", "3"}, ESortKind::Text},
        {{}, ESortKind::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cells));
        EXPECT_EQ(ChooseSortKind(c.cells), c.kind);
    }
}

TEST(SortLineOrder, NumericColumnComparesValuesNotTexts) {
    const std::vector<std::string> cells = {"10", "9", "100", "-1.5", "9.25"};
    EXPECT_EQ(Sorted(cells, true), (std::vector<std::string>{"-1.5", "9", "9.25", "10", "100"}));
    EXPECT_EQ(Sorted(cells, false), (std::vector<std::string>{"100", "10", "9.25", "9", "-1.5"}));
}

// Four of seven cells are numbers, so the column is numeric. Descending reverses both groups,
// 20..3 then "b", "a", "", but the non-numbers still come last.
TEST(SortLineOrder, NonNumbersFollowTheNumbersInBothDirections) {
    const std::vector<std::string> cells = {"", "5", "b", "20", "3", "a", "7"};
    EXPECT_EQ(Sorted(cells, true), (std::vector<std::string>{"3", "5", "7", "20", "", "a", "b"}));
    EXPECT_EQ(Sorted(cells, false), (std::vector<std::string>{"20", "7", "5", "3", "b", "a", ""}));
}

TEST(SortLineOrder, TextColumnComparesTexts) {
    // Mostly text: the numbers are compared as texts too ("10" before "9").
    const std::vector<std::string> cells = {"b", "C", "9", "a", "A", "10", "0x1F"};
    // "A" and "a" are equal without case, and then 'A' sorts before 'a' by byte. '0' before '1'
    // puts "0x1F" first.
    EXPECT_EQ(Sorted(cells, true),
              (std::vector<std::string>{"0x1F", "10", "9", "A", "a", "b", "C"}));
    EXPECT_EQ(Sorted(cells, false),
              (std::vector<std::string>{"C", "b", "a", "A", "9", "10", "0x1F"}));
}

// Ascending gives 0, 2, 3 for the three equal values and then 1 for "2". Descending puts "2" first
// but keeps 0, 2, 3 in line order instead of reversing them.
TEST(SortLineOrder, EqualCellsKeepTheirOrderInBothDirections) {
    // "1", "1.0" and "1.00" are equal numbers; line indices tell them apart.
    const std::vector<std::string> cells = {"1.0", "2", "1", "1.00"};
    EXPECT_EQ(SortLineOrder(cells, true), (std::vector<std::size_t>{0, 2, 3, 1}));
    EXPECT_EQ(SortLineOrder(cells, false), (std::vector<std::size_t>{1, 0, 2, 3}));
    EXPECT_TRUE(SortLineOrder({}, true).empty());
}

TEST(CompareTexts, IgnoresAsciiCaseFirstThenBytes) {
    EXPECT_LT(CompareTexts("abc", "ABD"), 0);
    // Equal without case, so the bytes decide: 'A' (0x41) comes before 'a' (0x61).
    EXPECT_LT(CompareTexts("ABC", "abc"), 0);
    EXPECT_GT(CompareTexts("abc", "ABC"), 0);
    // A text that is a prefix of another sorts first.
    EXPECT_LT(CompareTexts("ab", "abc"), 0);
    EXPECT_EQ(CompareTexts("x", "x"), 0);
}
