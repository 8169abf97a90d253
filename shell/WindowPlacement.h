#pragma once

#include <QRect>

// Where the main window first appears: maximised on a screen at most MAX_WIDTH_MAXIMISED
// pixels wide, where the monitor's lists need every pixel; otherwise as a normal window over
// most of the screen's free area, centred. Any thread.
namespace window_placement {

inline constexpr int MAX_WIDTH_MAXIMISED = 1024;

bool StartsMaximised(int screenWidth);
// The normal window's frame within `available` (the screen without panels).
QRect NormalGeometry(const QRect& available);

} // namespace window_placement
