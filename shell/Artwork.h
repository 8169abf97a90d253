#pragma once
// The program's pictures, drawn in code: the window icon and the splash picture.

#include <QIcon>
#include <QPixmap>

namespace artwork {

QIcon ProgramIcon();
// A question mark in a blue disc, for the help button.
QIcon HelpIcon();
// The splash picture, 540 x 260 pixels, without the version text.
QPixmap SplashPicture();

} // namespace artwork
