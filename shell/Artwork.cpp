#include "shell/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A radio mast sending waves, on a rounded blue square.
QPixmap DrawProgramIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(40, 110, 190));
    fill.setColorAt(1, QColor(15, 55, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    QPen pen(Qt::white, s * 0.07, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF source(s * 0.5, s * 0.58);
    for (int ring = 1; ring <= 3; ++ring) {
        const qreal r = s * 0.12 * ring;
        p.drawArc(QRectF(source.x() - r, source.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(source, s * 0.05, s * 0.05);
    p.drawLine(source, QPointF(s * 0.5, s * 0.86));
    return pixmap;
}

} // namespace

namespace artwork {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(DrawProgramIcon(size));
    return icon;
}

QIcon HelpIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 190));
        p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        QFont font;
        font.setBold(true);
        font.setPixelSize(size * 2 / 3);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap SplashPicture() {
    QPixmap pixmap(540, 260);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 540, 260);
    fill.setColorAt(0, QColor(20, 70, 140));
    fill.setColorAt(1, QColor(8, 30, 70));
    p.fillRect(pixmap.rect(), fill);
    p.drawPixmap(30, 40, DrawProgramIcon(96));
    QFont title(QStringLiteral("Verdana"));
    title.setPointSizeF(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(150, 40, 370, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Corvane"));
    QFont line(QStringLiteral("Verdana"));
    line.setPointSizeF(10);
    p.setFont(line);
    p.setPen(QColor(200, 220, 245));
    p.drawText(QRect(150, 100, 370, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Telegram monitor and test tool-set for building-automation "
                              "radio modules"));
    p.setPen(QColor(255, 255, 255, 60));
    p.drawLine(30, 170, 510, 170);
    return pixmap;
}

} // namespace artwork
