/*
 * Paints report cells from two caches of laid-out text, one for whole texts and one for texts
 * elided to a width, so repeated paints skip text layout. Both caches belong to one font and are
 * emptied together when the font changes or either reaches CACHE_LIMIT entries. setEditorData
 * marks each editor so that later model changes do not overwrite what the user typed.
 */
#include "monitor/ui/ReportItemDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

CReportItemDelegate::CReportItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

namespace {

QStaticText Prepared(const QString& text, const QFont& font) {
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    laidOut.prepare(QTransform(), font);
    return laidOut;
}

} // namespace

void CReportItemDelegate::CheckFont(const QFont& font) const {
    // Both caches are cleared together so that elided layouts never outlive the font their widths
    // were measured with.
    if (font != m_cacheFont || m_cache.size() >= CACHE_LIMIT || m_elided.size() >= CACHE_LIMIT) {
        m_cache.clear();
        m_elided.clear();
        m_cacheFont = font;
    }
}

const QStaticText& CReportItemDelegate::LaidOut(const QString& text, const QFont& font) const {
    CheckFont(font);
    auto it = m_cache.find(text);
    if (it == m_cache.end())
        it = m_cache.insert(text, Prepared(text, font));
    return *it;
}

const QStaticText& CReportItemDelegate::Elided(const QString& text, int width,
                                               const QStyleOptionViewItem& option) const {
    CheckFont(option.font);
    // The width is part of the key because the same text elides differently in a narrower column.
    const QPair<QString, int> key(text, width);
    auto it = m_elided.find(key);
    if (it == m_elided.end())
        it = m_elided.insert(
            key, Prepared(QFontMetrics(option.font).elidedText(text, option.textElideMode, width),
                          option.font));
    return *it;
}

int CReportItemDelegate::TextMargin(const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Example: a focus frame margin of 3 gives 4 free pixels on each side.
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

void CReportItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static const char* const filled = "reportEditorFilled";
    // The mark is a property of the editor itself, so each new editor starts unmarked and is
    // filled from the model exactly once.
    if (editor->property(filled).toBool())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
    editor->setProperty(filled, true);
}

void CReportItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int margin = TextMargin(option.widget);
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText* laidOut = &LaidOut(text, option.font);
    // Elides only when the full text is wider than the space inside the margins; when there is no
    // room at all, the text is not drawn anyway.
    if (laidOut->size().width() > textRect.width() && textRect.width() > 0)
        laidOut = &Elided(text, textRect.width(), option);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The selection highlight takes precedence over the model's background colour; with neither,
    // nothing is filled.
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else if (const QVariant background = index.data(Qt::BackgroundRole);
               background.canConvert<QColor>()) {
        painter->fillRect(option.rect, background.value<QColor>());
    }
    // The background has already been filled, so empty or too-narrow cells still show their
    // colour.
    if (text.isEmpty() || textRect.width() <= 0)
        return;

    QColor colour = option.palette.color(group, QPalette::Text);
    if (selected)
        colour = option.palette.color(group, QPalette::HighlightedText);
    else if (const QVariant foreground = index.data(Qt::ForegroundRole);
             foreground.canConvert<QColor>())
        colour = foreground.value<QColor>();

    const QVariant alignmentData = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment =
        alignmentData.isValid() ? Qt::Alignment(alignmentData.toInt()) : Qt::AlignLeft;
    const QSizeF size = laidOut->size();
    qreal x = textRect.left();
    // QRect::right is one less than left plus width, hence the +1. Example: left 10 and width 100
    // give right 109, so a 40-pixel text starts at 70.
    if (alignment & Qt::AlignRight)
        x = textRect.right() + 1 - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - size.width()) / 2;
    const qreal y = option.rect.top() + (option.rect.height() - size.height()) / 2;

    // The pen and font are restored afterwards, so drawing this cell leaves the painter as it
    // found it.
    const QPen pen = painter->pen();
    const QFont font = painter->font();
    painter->setPen(colour);
    painter->setFont(option.font);
    painter->drawStaticText(QPointF(x, y), *laidOut);
    painter->setPen(pen);
    painter->setFont(font);
}
