#pragma once

#include <QProxyStyle>

// Gives the tool tips of the widgets it is set on the report lists' timing: they appear
// WakeUpDelayMs after the mouse stops. Everything else comes from the application style.
// Set it on the widget that receives the mouse moves (an item view's viewport); the widget
// does not own it, so give it a parent that outlives the widget.
class CToolTipTimingStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int WakeUpDelayMs = 600;

    explicit CToolTipTimingStyle(QObject* parent = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
