#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

// The splash window: a borderless picture with the program's version, shown at start and
// removed after DISPLAY_MS. At most one exists at a time.
//
// Threads: the user-interface thread.
class CSplashWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int DISPLAY_MS = 2000;
    // Where the version text stands on the picture (right-aligned, vertically centred).
    static QRect VersionRect() { return QRect(QPoint(279, 184), QPoint(531, 202)); }

    // Shows a splash window unless one is shown already; it deletes itself when its time is
    // up. Returns the window shown, or null.
    static CSplashWindow* ShowSplash();
    static CSplashWindow* Current();

    QString VersionLine() const { return m_version; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWindow();
    ~CSplashWindow() override;

    QPixmap m_picture;
    QString m_version;
};
