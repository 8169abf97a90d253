/*
 * Checks CLinearValue, which maps a raw reading from its raw range onto its scaled range and keeps
 * the results in a history of at most 100 values. The tests cover both ends of ascending and
 * descending ranges, the dropping of the oldest value once the history is full, and raw bounds
 * that are equal and so give a value that is not finite.
 */
#include "profiles/LinearValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A descending raw range reverses the scale. With 255..0 onto 0..40, raw 255 gives 0 and raw 0
// gives 40. For a midpoint, raw 125 on 0..250 onto 0..100 gives 125 * 100 / 250 = 50.
TEST(LinearValueTest, AscendingAndDescendingScalesMapTheirEnds) {
    struct Case {
        std::int32_t rawMin, rawMax;
        double scaledMin, scaledMax;
        std::uint32_t raw;
        double expected;
    } const cases[] = {
        {0, 255, -40, 0, 255, 0.0},  {0, 255, -40, 0, 0, -40.0}, // ascending
        {255, 0, 0, 40, 255, 0.0},   {255, 0, 0, 40, 0, 40.0},   // descending
        {0, 250, 0, 100, 125, 50.0}, {0, 0xFFFF, 0, 1, 0xFFFF, 1.0},
    };
    for (const Case& c : cases) {
        CLinearValue gauge("T", "C", c.rawMin, c.rawMax, c.scaledMin, c.scaledMax);
        gauge.AddRaw(c.raw);
        ASSERT_EQ(gauge.History().size(), 1U);
        EXPECT_NEAR(gauge.History().back(), c.expected, 1e-9)
            << c.rawMin << ".." << c.rawMax << " raw " << c.raw;
    }
}

TEST(LinearValueTest, TheHundredAndFirstValueDropsTheFirst) {
    CLinearValue gauge("T", "C", 0, 1000, 0, 1000);
    for (std::uint32_t raw = 0; raw < 100; ++raw)
        gauge.AddRaw(raw);
    ASSERT_EQ(gauge.History().size(), 100U);
    EXPECT_EQ(gauge.History().front(), 0.0);
    // The 101st value pushes out value 0, so the history now runs from 1 to 100.
    gauge.AddRaw(100);
    ASSERT_EQ(gauge.History().size(), 100U);
    EXPECT_EQ(gauge.History().front(), 1.0);
    EXPECT_EQ(gauge.History().back(), 100.0);
}

TEST(LinearValueTest, EqualRawBoundsGiveAValueThatIsNotFinite) {
    CLinearValue gauge("T", "C", 7, 7, 0, 10);
    // Raw 3 with bounds 7..7 divides by a raw span of zero.
    gauge.AddRaw(3);
    ASSERT_EQ(gauge.History().size(), 1U);
    EXPECT_FALSE(std::isfinite(gauge.History().back()));
}

} // namespace
