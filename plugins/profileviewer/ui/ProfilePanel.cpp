/*
 * Paints the profile viewer's panel into an off-screen image and copies it onto the widget.
 * paintEvent calls Compose, which fills the image white and draws the status title. Only when the
 * document has a selected profile does it also lay out a row of gauges across the top, the five
 * reception counters in two right-hand columns placed by CounterColumns, and the enumerated values
 * in columns from the left. DrawGauge plots each linear value's history as a polyline against its
 * scaled range, with GaugeY turning values into y coordinates. Changed rebuilds the same texts as
 * the accessible description and schedules a repaint; everything is read from the viewer.
 */
#include "plugins/profileviewer/ui/ProfilePanel.h"

#include "plugins/profileviewer/ProfileViewer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Vertical step in pixels between counter rows and between state rows, matching the 16-pixel faces
// PixelFont makes.
constexpr int TEXT_ROW = 16;
const QColor kValueBlue(0, 0, 196);

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The double is formatted into a 96-byte buffer, which snprintf truncates if the result is longer,
// and the units are appended as UTF-8. Example: "%.2f " with 3.14159 and units "V" gives "3.14 V".
QString Printf(const char* format, double value, const std::string& units) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text) + Text(units);
}

// Text anchored at (x, y): `align` says which side of the text touches the point.
void DrawAt(QPainter& painter, int x, int y, const QString& text, Qt::Alignment align) {
    // The text is laid out in a 4000-pixel square whose chosen side sits on the point, and
    // drawText aligns it inside that square. With AlignRight and x = 100 the square runs from
    // -3900 to 100, so the text ends at 100.
    constexpr int SPAN = 4000;
    int left = x;
    if (align & Qt::AlignRight)
        left = x - SPAN;
    else if (align & Qt::AlignHCenter)
        left = x - SPAN / 2;
    // Only bottom alignment moves the square above y; with any other vertical flag the square
    // starts at y.
    const int top = (align & Qt::AlignBottom) ? y - SPAN : y;
    painter.drawText(QRect(left, top, SPAN, SPAN), static_cast<int>(align), text);
}

// The size is set in pixels, not points, so the panel's fixed pixel offsets fit the text whatever
// the screen resolution; `weight` goes straight into QFont::Weight, such as 400 or 700.
QFont PixelFont(const char* family, int weight, bool italic) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(16);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

// A scaled value as a y coordinate of the gauge; values that are not finite or far off the
// scale are held at the scale's ends, one gauge height beyond.
int GaugeY(double value, double minimum, double maximum, int y, int h) {
    // The offset is the value's share of the scale times h, counted up from the bottom edge y + h.
    // Example: scale 0 to 50, h 200, value 25 gives offset 100 and y + 100; value 150 gives 600,
    // held at 400, which is y - 200.
    double offset = (value - minimum) / (maximum - minimum) * h;
    // Equal scaled bounds, or a non-finite value such as equal raw bounds produce, make the offset
    // NaN or infinite; such points are drawn on the bottom line.
    if (!std::isfinite(offset))
        offset = 0;
    if (offset > 2.0 * h)
        offset = 2.0 * h;
    if (offset < -1.0 * h)
        offset = -1.0 * h;
    return y + h - static_cast<int>(offset);
}

} // namespace

CProfilePanel::CProfilePanel(const CProfileViewer& viewer, QWidget* parent)
    : QFrame(parent), m_viewer(viewer) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The whole panel is painted each time: nothing behind it needs erasing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The image takes the widget's size at the time of the call, so it matches whatever size the panel
// has when painted.
QImage CProfilePanel::Compose() const {
    const int W = width();
    const int H = height();
    QImage image(W, H, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, W, H, Qt::white);
    painter.setPen(Qt::black);
    // Drawing the rectangle to W - 1 and H - 1 keeps the one-pixel outline inside the image on
    // every side.
    painter.drawRect(0, 0, W - 1, H - 1);

    painter.setFont(PixelFont("Arial", 700, true));
    painter.setPen(Qt::black);
    DrawAt(painter, 5, 5, Text(m_viewer.StatusTitle()), Qt::AlignLeft | Qt::AlignTop);

    const CProfileDocument& document = m_viewer.Document();
    // Without a selected profile only the title is drawn.
    if (document.HasProfile()) {
        int y0 = 30;
        const auto& gauges = document.LinearValues();
        const int n = static_cast<int>(gauges.size());
        if (n > 0) {
            // Each gauge gets W / n pixels: 60 for its scale labels, w for the plot and 10 spare.
            // Example: W 930 and three gauges give w 240 and left edges 60, 360 and 660.
            const int w = W / n - 70;
            for (int i = 0; i < n; ++i)
                DrawGauge(painter, *gauges[static_cast<std::size_t>(i)], (w + 60) * i + 60, 55, w,
                          200);
            // The gauges end at y 255; the rows start lower to leave room for the current-value
            // line under each gauge.
            y0 = 290;
        }

        painter.setFont(PixelFont("Verdana", 400, false));
        painter.setPen(kValueBlue);
        // All five label and value texts are built first so both columns can be measured before
        // anything is drawn.
        const QString rows[][2] = {
            {QStringLiteral("Last telegram:"), Text(m_viewer.LastTelegramTime())},
            {QStringLiteral("Telegram type:"), Text(m_viewer.TelegramType())},
            {QStringLiteral("Telegram count:"), QString::number(m_viewer.TelegramCount())},
            {QStringLiteral("Data telegrams:"), QString::number(m_viewer.DataTelegramCount())},
            {QStringLiteral("Learn telegrams:"), QString::number(m_viewer.LearnTelegramCount())},
        };
        const QFontMetrics metrics = painter.fontMetrics();
        int widestLabel = 0;
        int widestValue = 0;
        for (const auto& row : rows) {
            widestLabel = std::max(widestLabel, metrics.horizontalAdvance(row[0]));
            widestValue = std::max(widestValue, metrics.horizontalAdvance(row[1]));
        }
        // The font's average character width serves as the gap between the widest label and the
        // value column.
        const SCounterColumns columns =
            CounterColumns(W, widestLabel, widestValue, metrics.averageCharWidth());
        int y = y0;
        for (const auto& row : rows) {
            DrawAt(painter, columns.labelX, y, row[0], Qt::AlignLeft | Qt::AlignTop);
            DrawAt(painter, columns.valueX, y, row[1], Qt::AlignLeft | Qt::AlignTop);
            y += TEXT_ROW;
        }

        // States start at x 5 on the counters' first row. Index 5, 11, 17 and so on starts a new
        // column 300 pixels to the right, so the first column holds five states and each later one
        // six.
        int x = 5;
        y = y0;
        const auto& states = document.EnumValues();
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (i % 6 == 5) {
                x += 300;
                y = y0;
            }
            DrawAt(painter, x, y, Text(states[i]->Name() + ": " + states[i]->Value()),
                   Qt::AlignLeft | Qt::AlignTop);
            y += TEXT_ROW;
        }
    }
    return image;
}

// Example: panel 930, widest label 110, widest value 150, gap 7. labelX is 730 and valueX stays
// 850, since 730 + 110 + 7 = 847 is less; the overflow is 850 + 150 - 925 = 75, so both columns
// move left by 75, to 655 and 775.
CProfilePanel::SCounterColumns CProfilePanel::CounterColumns(int panelWidth, int widestLabel,
                                                             int widestValue, int gap) {
    constexpr int MARGIN = 5;
    SCounterColumns columns{panelWidth - 200, panelWidth - 80};
    columns.valueX = std::max(columns.valueX, columns.labelX + widestLabel + gap);
    // The overflow is how far the widest value's right end passes the right margin. The shift is
    // capped at labelX minus the margin, so with a very wide face a value can still run past the
    // edge.
    const int overflow = columns.valueX + widestValue - (panelWidth - MARGIN);
    if (overflow > 0) {
        // Never further left than the panel's own margin.
        const int shift = std::min(overflow, std::max(0, columns.labelX - MARGIN));
        columns.labelX -= shift;
        columns.valueX -= shift;
    }
    return columns;
}

// Draws the axes, the scale ends right-aligned left of the axis and the name centred above. Once
// the history has values it also draws the newest value centred below and the polyline, stepping x
// by w / capacity, so a full history spans the plot and a shorter one ends part-way.
void CProfilePanel::DrawGauge(QPainter& painter, const CLinearValue& gauge, int x, int y, int w,
                              int h) const {
    painter.setPen(QPen(QColor(127, 127, 127), 1));
    painter.drawLine(x, y, x, y + h);
    painter.drawLine(x, y + h, x + w, y + h);

    // The scale labels use the widget's own font at 8.5 points, unlike the pixel-sized faces used
    // elsewhere.
    QFont small = font();
    small.setPointSizeF(8.5);
    painter.setFont(small);
    painter.setPen(QColor(64, 64, 64));
    DrawAt(painter, x - 2, y, Printf("%.2f ", gauge.ScaledMaximum(), gauge.Units()),
           Qt::AlignRight | Qt::AlignTop);
    // The minimum label is top-aligned at the x axis, so it hangs just below that line.
    DrawAt(painter, x - 2, y + h, Printf("%.2f ", gauge.ScaledMinimum(), gauge.Units()),
           Qt::AlignRight | Qt::AlignTop);

    painter.setFont(PixelFont("Verdana", 700, false));
    painter.setPen(Qt::black);
    DrawAt(painter, x + w / 2, y - 2, Text(gauge.Name()), Qt::AlignHCenter | Qt::AlignBottom);

    const auto& history = gauge.History();
    // An empty history leaves only the axes, the scale and the name.
    if (history.empty())
        return;
    painter.setPen(kValueBlue);
    DrawAt(painter, x + w / 2, y + h + 2, Printf("Value = %.2f ", history.back(), gauge.Units()),
           Qt::AlignHCenter | Qt::AlignTop);
    QPolygon line;
    const int capacity = static_cast<int>(gauge.Capacity());
    // Multiplying before dividing keeps small steps. Example: w 240, capacity 100, entry 50 lands
    // at x + 120.
    for (std::size_t k = 0; k < history.size(); ++k)
        line << QPoint(static_cast<int>(k) * w / capacity + x,
                       GaugeY(history[k], gauge.ScaledMinimum(), gauge.ScaledMaximum(), y, h));
    painter.setPen(QPen(kValueBlue, 2));
    painter.drawPolyline(line);
}

// The lines come in the same order as the painted texts, and a gauge line carries a value only
// when its history has one. update() only schedules a paint; the image is composed later in
// paintEvent.
void CProfilePanel::Changed() {
    QStringList lines{Text(m_viewer.StatusTitle())};
    const CProfileDocument& document = m_viewer.Document();
    if (document.HasProfile()) {
        for (const auto& gauge : document.LinearValues()) {
            QString line = Text(gauge->Name()) + QStringLiteral(":");
            if (!gauge->History().empty())
                line += QStringLiteral(" ") +
                        Printf("Value = %.2f ", gauge->History().back(), gauge->Units());
            lines << line;
        }
        lines << QStringLiteral("Last telegram: ") + Text(m_viewer.LastTelegramTime())
              << QStringLiteral("Telegram type: ") + Text(m_viewer.TelegramType())
              << QStringLiteral("Telegram count: %1").arg(m_viewer.TelegramCount())
              << QStringLiteral("Data telegrams: %1").arg(m_viewer.DataTelegramCount())
              << QStringLiteral("Learn telegrams: %1").arg(m_viewer.LearnTelegramCount());
        for (const auto& state : document.EnumValues())
            lines << Text(state->Name() + ": " + state->Value());
    }
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    update();
}

// A fresh image is composed on every paint, whatever region the event exposes.
void CProfilePanel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawImage(0, 0, Compose());
}
