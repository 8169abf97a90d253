/*
 * A frameless, always-on-top widget paints the splash picture with the version text over it. It is
 * centred on the primary screen and closed by a timer after DISPLAY_MS. Because it deletes itself
 * on close, its destructor clears the one global pointer that ShowSplash and Current use, so a new
 * splash can appear only once the previous one is gone.
 */
#include "shell/SplashWindow.h"

#include "shell/Artwork.h"
#include "shell/VersionInfo.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
CSplashWindow* g_current = nullptr;
}

CSplashWindow::CSplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(artwork::SplashPicture()),
      m_version(QString::fromStdString(CVersionInfo::SplashVersionText())) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(artwork::ProgramIcon());
    // The window is exactly the picture's size, so the pixmap drawn at 0,0 fills it.
    setFixedSize(m_picture.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QTimer::singleShot(DISPLAY_MS, this, &QWidget::close);
}

CSplashWindow::~CSplashWindow() {
    if (g_current == this)
        g_current = nullptr;
}

CSplashWindow* CSplashWindow::ShowSplash() {
    if (g_current)
        return nullptr;
    g_current = new CSplashWindow;
    g_current->show();
    return g_current;
}

CSplashWindow* CSplashWindow::Current() {
    return g_current;
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(VersionRect(), Qt::AlignRight | Qt::AlignVCenter, m_version);
}
