/*
 * Paints a fixed-size drawing of the sensor module with QPainter: a green rounded board, a dark
 * solar cell divided by collector lines, a chip with pins above and below, three round pads and a
 * bent antenna line. Every coordinate is an absolute pixel position chosen to fit the WIDTH x
 * HEIGHT size fixed in the constructor.
 */
#include "plugins/moduleconfig/ModulePicture.h"

#include <QPainter>

CModulePicture::CModulePicture(QWidget* parent) : QWidget(parent) {
    // The size is fixed so layouts cannot stretch the widget, since the drawing does not scale
    // with it.
    setFixedSize(WIDTH, HEIGHT);
    setToolTip(QStringLiteral("SNV72"));
}

void CModulePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Board.
    p.setPen(QPen(QColor(20, 70, 30), 2));
    p.setBrush(QColor(40, 120, 60));
    p.drawRoundedRect(QRectF(4, 10, 150, 80), 6, 6);
    // Solar cell: dark blue with its collector lines.
    p.setPen(QPen(QColor(150, 170, 200), 1));
    p.setBrush(QColor(25, 35, 90));
    const QRectF cell(12, 18, 70, 48);
    p.drawRect(cell);
    // Five lines at sixths of the cell width: i = 1 gives x = 12 + 70/6 ≈ 23.7 and i = 5 gives ≈
    // 70.3, so the cell's own edges are not drawn again.
    for (int i = 1; i < 6; ++i)
        p.drawLine(QPointF(cell.left() + i * cell.width() / 6, cell.top()),
                   QPointF(cell.left() + i * cell.width() / 6, cell.bottom()));
    // Chip.
    p.setPen(QPen(QColor(180, 180, 180), 1));
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(96, 24, 34, 34));
    for (int i = 0; i < 5; ++i) {
        p.drawLine(QPointF(100 + i * 6.5, 20), QPointF(100 + i * 6.5, 24));
        p.drawLine(QPointF(100 + i * 6.5, 58), QPointF(100 + i * 6.5, 62));
    }
    // A/D input pads along the lower edge.
    p.setBrush(QColor(210, 180, 90));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(100 + i * 16, 78), 4, 4);
    // Wire antenna leaving the board.
    p.setPen(QPen(QColor(200, 200, 200), 2));
    // The antenna starts at the board's right edge (4 + 150 = 154) and ends at x 178, inside the
    // 182-pixel width.
    p.drawLine(QPointF(154, 30), QPointF(168, 30));
    p.drawLine(QPointF(168, 30), QPointF(178, 4));
}
