#pragma once
// The program's pictures, drawn in code: the window icon and the splash picture.

#include <QIcon>
#include <QPixmap>

namespace artwork {

QIcon ProgramIcon();
// The splash picture, 540 x 260 pixels, without the version text.
QPixmap SplashPicture();

} // namespace artwork
