/*
 * Checks where the main window starts: maximised on screens up to 1024 pixels wide, otherwise as a
 * normal frame centred in the free area of the screen.
 */
#include "shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacementTest, MaximisedUpToATenTwentyFourPixelWideScreen) {
    struct Case {
        int width;
        bool maximised;
    };
    // 1024 and 1025 sit on either side of the limit, so the comparison must be "up to and
    // including 1024".
    const Case cases[] = {{800, true}, {1024, true}, {1025, false}, {1920, false}};
    for (const Case& c : cases)
        EXPECT_EQ(window_placement::StartsMaximised(c.width), c.maximised) << c.width;
}

TEST(WindowPlacementTest, ANormalWindowIsCentredInTheFreeArea) {
    const QRect available(0, 32, 1920, 1048);
    const QRect frame = window_placement::NormalGeometry(available);
    // Four fifths of each side of the free area: 1920 × 0.8 = 1536, and 1048 × 0.8 = 838.4, kept
    // as 838.
    EXPECT_EQ(frame.size(), QSize(1536, 838));
    EXPECT_TRUE(available.contains(frame));
    // The free area starts 32 pixels down, so centring must go by the area's own centre and not
    // the screen's.
    EXPECT_EQ(frame.center(), available.center());
}

} // namespace
