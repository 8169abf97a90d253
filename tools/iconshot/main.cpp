// corvane-iconshot FOLDER: writes the icon the program shows in its windows as
// FOLDER/<n>x<n>/apps/corvane.png for every size it is drawn in (the layout of an icon
// theme), so that the desktop menu shows the same picture. Exit status 0, or 1 with the
// reason on standard error when a file could not be written.

#include "shell/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <iostream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "Usage: corvane-iconshot FOLDER\n";
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = artwork::ProgramIcon();
    for (const QSize& size : icon.availableSizes()) {
        const QString sub = QStringLiteral("%1x%2/apps").arg(size.width()).arg(size.height());
        const QString path = folder + QLatin1Char('/') + sub + QStringLiteral("/corvane.png");
        if (!QDir(folder).mkpath(sub) || !icon.pixmap(size).save(path, "PNG")) {
            std::cerr << "corvane-iconshot: cannot write " << path.toStdString() << "\n";
            return 1;
        }
        std::cout << path.toStdString() << "\n";
    }
    return 0;
}
