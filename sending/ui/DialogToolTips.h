#pragma once

#include <QObject>
#include <QString>

class QProxyStyle;
class QWidget;

// The tooltip control of a sending dialog: the tips of its fields appear `delayMs` after
// the mouse stops over them, stay up to 60 seconds and are at most 300 pixels wide (longer
// texts wrap; line feeds in the text start new lines).
//
// Ownership: a child of the dialog it is made for; the style it gives the fields lives as
// long as this object. Thread affinity: the user-interface thread.
class CDialogToolTips : public QObject {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 60000;
    static constexpr int kMaxWidthPx = 300;

    CDialogToolTips(int delayMs, QWidget* dialog);

    void Add(QWidget* field, const QString& text);

    int DelayMs() const { return m_delayMs; }
    // The rich text shown for `text`: wrapped at the width limit when it is wider.
    static QString Html(const QString& text);

private:
    int m_delayMs;
    QProxyStyle* m_style;
};
