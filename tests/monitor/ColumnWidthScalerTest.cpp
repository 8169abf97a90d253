#include "monitor/ColumnWidthScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using monitor::CColumnWidthScaler;

namespace {

struct ScaleCase {
    double averageCharWidth;
    int designWidth;
    int expected;
};

class ColumnWidthScalerTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ColumnWidthScalerTest, Scales) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(CColumnWidthScaler(c.averageCharWidth).Scale(c.designWidth), c.expected)
        << "average " << c.averageCharWidth << ", width " << c.designWidth;
}

constexpr double kDesign = CColumnWidthScaler::DESIGN_CHAR_WIDTH;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMaxInt = std::numeric_limits<int>::max();

INSTANTIATE_TEST_SUITE_P(
    Widths, ColumnWidthScalerTest,
    testing::Values(
        // The design font keeps the widths.
        ScaleCase{kDesign, 52, 52}, ScaleCase{kDesign, 1, 1},
        // Twice as wide characters, twice as wide columns, without rounding noise.
        ScaleCase{2 * kDesign, 40, 80}, ScaleCase{2 * kDesign, 52, 104},
        // A fraction of a pixel is rounded up: the text must still fit.
        ScaleCase{7.78, 52, 108}, ScaleCase{7.78, 20, 42},
        // A smaller font narrows the columns, but a shown column keeps a pixel.
        ScaleCase{kDesign / 2, 52, 26}, ScaleCase{0.001, 20, 1},
        // Hidden columns stay hidden; nonsense stays untouched.
        ScaleCase{7.78, 0, 0}, ScaleCase{7.78, -5, -5},
        // Nothing measured: the widths as they are.
        ScaleCase{0, 52, 52}, ScaleCase{-3, 52, 52}, ScaleCase{kNaN, 52, 52},
        ScaleCase{kInf, 52, 52},
        // No overflow for absurd widths or fonts.
        ScaleCase{1e6, kMaxInt, kMaxInt}, ScaleCase{1e300, 2, kMaxInt}));

TEST(ColumnWidthScaler, FactorIsTheRatioOfTheAverageCharacterWidths) {
    EXPECT_DOUBLE_EQ(CColumnWidthScaler(3 * kDesign).Factor(), 3.0);
    EXPECT_DOUBLE_EQ(CColumnWidthScaler(kNaN).Factor(), 1.0);
}

} // namespace

namespace {

TEST(ColumnWidthScaler, StoredLogWidthsStayAndTheDefaultsAreScaled) {
    const CColumnWidthScaler scaler(2 * kDesign);
    const CSettingsStore::ColumnWidths& defaults = CSettingsStore::DefaultLogColWidths();

    const CSettingsStore::ColumnWidths fromDefaults = scaler.StartLogWidths(defaults);
    for (std::size_t column = 0; column < defaults.size(); ++column)
        EXPECT_EQ(fromDefaults[column], 2 * defaults[column]) << "column " << column;

    // One width the user set makes the table the user's: every width stays, also those
    // that still hold their default.
    CSettingsStore::ColumnWidths stored = defaults;
    stored[8] = 91;
    EXPECT_EQ(scaler.StartLogWidths(stored), stored);
    stored = defaults;
    stored[12] = 0; // a hidden column
    EXPECT_EQ(scaler.StartLogWidths(stored), stored);
}

} // namespace
