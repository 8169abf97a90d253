/*
 * Add gives a field the shared proxy style, which overrides only the tooltip wake-up delay. It
 * also sets the field's tooltip to the rich text from Html and a 60-second duration. Html measures
 * each line in the tooltip font to choose between unwrapped text and a fixed-width table that
 * wraps.
 */
#include "sending/ui/DialogToolTips.h"

#include <QFontMetrics>
#include <QProxyStyle>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// Gives the widgets it is set on the dialog's tooltip delay; everything else comes from
// the application style.
class CToolTipDelayStyle : public QProxyStyle {
public:
    explicit CToolTipDelayStyle(int delayMs) : m_delayMs(delayMs) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return m_delayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int m_delayMs;
};

} // namespace

CDialogToolTips::CDialogToolTips(int delayMs, QWidget* dialog)
    : QObject(dialog), m_delayMs(delayMs), m_style(new CToolTipDelayStyle(delayMs)) {
    // Parenting the style to this object deletes it together with this object, which is itself a
    // child of the dialog.
    m_style->setParent(this);
}

QString CDialogToolTips::Html(const QString& text) {
    const QFontMetrics metrics(QToolTip::font());
    int widest = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Escaping comes before the line feeds become "<br>", so characters like "<" in the text stay
    // literal while line breaks still work.
    QString body = text.toHtmlEscaped();
    body.replace(u'\n', QStringLiteral("<br>"));
    // Example: if the widest line is 250 px, the text stays one unwrapped paragraph. At 400 px it
    // goes into a 300-px table cell and wraps.
    if (widest <= kMaxWidthPx)
        return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(body);
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(kMaxWidthPx)
        .arg(body);
}

void CDialogToolTips::Add(QWidget* field, const QString& text) {
    field->setStyle(m_style);
    field->setToolTip(Html(text));
    field->setToolTipDuration(kDurationMs);
}
