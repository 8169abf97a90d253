/*
 * A proxy style that answers only the tool-tip wake-up delay itself, with WakeUpDelayMs, and
 * passes every other style hint to its base style.
 */
#include "monitor/ui/ToolTipTimingStyle.h"

CToolTipTimingStyle::CToolTipTimingStyle(QObject* parent) {
    setParent(parent);
}

int CToolTipTimingStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                   const QWidget* widget, QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return WakeUpDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
