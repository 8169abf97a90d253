#include "monitor/ColumnWidthScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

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

// A font for the measuring scaler: every character 4 pixels wide except those given.
CColumnWidthScaler::TextWidth FakeFont(std::map<char, double> widths) {
    return [widths](std::string_view text) {
        double sum = 0;
        for (const char c : text) {
            const auto it = widths.find(c);
            sum += it != widths.end() ? it->second : 4.0;
        }
        return sum;
    };
}

TEST(ColumnWidthScaler, MeasuresTheFontsAverageOverTheSampleText) {
    // 16 characters of 4 pixels, but "D" is 20: an average of 5.
    const CColumnWidthScaler scaler(FakeFont({{'D', 20}}), 7);
    EXPECT_DOUBLE_EQ(scaler.Factor(), 5 / kDesign);
    EXPECT_DOUBLE_EQ(CColumnWidthScaler(CColumnWidthScaler::TextWidth(), 7).Factor(), 1.0);
}

TEST(ColumnWidthScaler, SamplesAreMeasuredWithTheWidestDigits) {
    const CColumnWidthScaler scaler(FakeFont({{'7', 6}, {'B', 9}, {'-', 2.5}}), 7);
    // '9' is the widest decimal digit (7: 6 pixels), 'F' the widest hexadecimal one (B: 9).
    EXPECT_EQ(scaler.NeededWidth("99"), 12 + 7);
    EXPECT_EQ(scaler.NeededWidth("0xFF"), 4 + 4 + 18 + 7);
    // Other characters as they are, the sum rounded up.
    EXPECT_EQ(scaler.NeededWidth("-1.000"), 23 + 7);
    EXPECT_EQ(scaler.NeededWidth(""), 7);
    EXPECT_EQ(CColumnWidthScaler(kDesign).NeededWidth("99"), 0) << "nothing to measure with";
}

TEST(ColumnWidthScaler, DefaultWidthIsTheScaledWidthWidenedToEverySample) {
    const CColumnWidthScaler scaler(FakeFont({}), 5); // factor 4 / 3.75
    const monitor::ColumnSizing wide{"Time", 60, false, {"99:99"}};
    EXPECT_EQ(scaler.DefaultWidth(wide), 64) << "the scaled width holds the sample";
    const monitor::ColumnSizing narrow{"Deviation", 20, false, {"9999.999", "-1.000"}};
    EXPECT_EQ(scaler.DefaultWidth(narrow), 8 * 4 + 5);
    const monitor::ColumnSizing hidden{"NumOfSubTel", 0, false, {"999"}};
    EXPECT_EQ(scaler.DefaultWidth(hidden), 0);
    const monitor::ColumnSizing plugin{"Plugin:Temp", 66, true, {"99999999999999999"}};
    EXPECT_EQ(scaler.DefaultWidth(plugin), 66) << "a plug-in's width is its own";
}

} // namespace
