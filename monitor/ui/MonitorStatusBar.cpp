/*
 * Builds the status bar as one row of QLabel parts taken from monitor::kStatusBarParts, each with
 * its own frame, tool tip and a width fitted from the table's right edges and the part's text.
 * Rebuild writes the table texts; SetStatusText and SetStatusIcon change single parts. Icon parts
 * hold a pixmap instead of text, and m_iconOn remembers their state. Every accessor checks the
 * part number, so a part out of range yields empty text, false or null.
 */
#include "monitor/ui/MonitorStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int ICON_SIZE = 14;

// Off: a grey dot. On: a red dot with a light rim, seen at a glance.
QIcon MakeStatusIcon(bool on) {
    QPixmap pixmap(ICON_SIZE, ICON_SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(on ? QColor(255, 200, 200) : QColor(150, 150, 150));
    painter.setBrush(on ? QColor(220, 30, 30) : QColor(200, 200, 200));
    // The 1-pixel offset and the size reduced by 2 keep the pen rim inside the pixmap, so the rim
    // is not clipped.
    painter.drawEllipse(1, 1, ICON_SIZE - 2, ICON_SIZE - 2);
    return QIcon(pixmap);
}

bool ValidPart(int part) {
    return part >= 0 && part < CMonitorStatusBar::PART_COUNT;
}

const monitor::StatusBarPart& Part(int part) {
    return monitor::kStatusBarParts[static_cast<std::size_t>(part)];
}

} // namespace

CMonitorStatusBar::CMonitorStatusBar(QWidget* parent)
    : QStatusBar(parent), m_iconOff(MakeStatusIcon(false)), m_iconOnImage(MakeStatusIcon(true)) {
    setSizeGripEnabled(true);
    // The parts have fixed pixel widths; a compact font lets their texts fit.
    QFont compact = font();
    compact.setPixelSize(11);
    setFont(compact);
    // One row of labels as a single item, so that every part gets exactly its own frame.
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int part = 0; part < PART_COUNT; ++part) {
        auto* label = new QLabel(row);
        label->setObjectName(QStringLiteral("statusPart%1").arg(part));
        label->setFrameStyle(HasBorder(part) ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        label->setToolTip(PartToolTip(part));
        if (IsIconPart(part))
            label->setAlignment(Qt::AlignCenter);
        // A negative width marks the last part: it gets no fixed width and a stretch of 1, so it
        // takes the rest of the row, while fixed parts get stretch 0.
        const int width = FittedWidth(part, *label);
        if (width >= 0)
            label->setFixedWidth(width);
        layout->addWidget(label, width >= 0 ? 0 : 1);
        m_parts[static_cast<std::size_t>(part)] = label;
        // The label is stored first because SetStatusIcon reads it from m_parts.
        if (IsIconPart(part))
            SetStatusIcon(part, false);
    }
    addWidget(row, 1);
    Rebuild(true);
}

void CMonitorStatusBar::Rebuild(bool withTimes) {
    for (int part = 0; part < PART_COUNT; ++part) {
        const monitor::StatusBarPart& p = Part(part);
        if (p.icon)
            SetStatusIcon(part, false);
        else if (*p.text != '\0' || p.startTimePart)
            SetStatusText(part,
                          withTimes || !p.startTimePart ? QString::fromLatin1(p.text) : QString());
    }
}

void CMonitorStatusBar::SetStatusText(int part, const QString& text) {
    if (ValidPart(part) && !IsIconPart(part))
        m_parts[static_cast<std::size_t>(part)]->setText(text);
}

void CMonitorStatusBar::SetStatusIcon(int part, bool on) {
    if (!ValidPart(part) || !IsIconPart(part))
        return;
    QLabel* label = m_parts[static_cast<std::size_t>(part)];
    m_iconOn[static_cast<std::size_t>(part)] = on;
    label->setPixmap((on ? m_iconOnImage : m_iconOff).pixmap(ICON_SIZE, ICON_SIZE));
    // repaint draws the icon at once rather than on a later paint event; a hidden label has
    // nothing to draw.
    if (label->isVisible())
        label->repaint();
}

QString CMonitorStatusBar::StatusText(int part) const {
    return ValidPart(part) ? m_parts[static_cast<std::size_t>(part)]->text() : QString();
}

bool CMonitorStatusBar::IsStatusIconOn(int part) const {
    // m_iconOn stays false for text parts, so they always report off.
    return ValidPart(part) && m_iconOn[static_cast<std::size_t>(part)];
}

bool CMonitorStatusBar::IsIconPart(int part) {
    return ValidPart(part) && Part(part).icon;
}

bool CMonitorStatusBar::HasBorder(int part) {
    return ValidPart(part) && Part(part).border;
}

QString CMonitorStatusBar::PartToolTip(int part) {
    return ValidPart(part) ? QString::fromLatin1(Part(part).toolTip) : QString();
}

int CMonitorStatusBar::FittedWidth(int part, const QLabel& label) {
    const int width = PartWidth(part);
    if (width < 0 || IsIconPart(part))
        return width;
    // The widths were chosen for another desktop's font; a text must never be cut (a fill
    // level "0012" shown as "001" would mislead), so a part grows to its longest text.
    int needed = 0;
    for (const QString& text : PartTexts(part))
        needed = std::max(needed, label.fontMetrics().horizontalAdvance(text));
    // A part whose texts are all empty keeps its table width.
    if (needed == 0)
        return width;
    // Example: table width 50, text needs 60, frame width 2, margin 0, giving 60 + 4 + 0 + 4 = 68,
    // so the part is shown 68 wide.
    return std::max(width, needed + 2 * label.frameWidth() + 2 * label.margin() + 4);
}

std::vector<QString> CMonitorStatusBar::PartTexts(int part) {
    if (!ValidPart(part) || Part(part).icon || *Part(part).text == '\0')
        return {};
    return {QString::fromLatin1(Part(part).text)};
}

int CMonitorStatusBar::PartWidth(int part) {
    // RIGHT_EDGES has no entry for the last part, which stretches instead.
    if (!ValidPart(part) || part == PART_COUNT - 1)
        return -1;
    // Example: right edges of 40 and 100 for parts 0 and 1 make part 1 60 wide; part 0 starts at
    // 0.
    const int left = part == 0 ? 0 : RIGHT_EDGES[static_cast<std::size_t>(part - 1)];
    return RIGHT_EDGES[static_cast<std::size_t>(part)] - left;
}

QLabel* CMonitorStatusBar::PartLabel(int part) const {
    return ValidPart(part) ? m_parts[static_cast<std::size_t>(part)] : nullptr;
}
