/*
 * Chooses the main window's first placement from the screen's width and free area.
 */
#include "shell/WindowPlacement.h"

namespace window_placement {

bool StartsMaximised(int screenWidth) {
    return screenWidth <= MAX_WIDTH_MAXIMISED;
}

QRect NormalGeometry(const QRect& available) {
    // Integer division truncates: a free area of 1366 by 728 gives a 1092 by 582 frame, which
    // moveCenter then centres.
    QRect frame(0, 0, available.width() * 4 / 5, available.height() * 4 / 5);
    frame.moveCenter(available.center());
    return frame;
}

} // namespace window_placement
