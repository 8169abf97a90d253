#pragma once

#include <QComboBox>

// The port combo: tells before its list drops down, so that the list can be rebuilt from the
// ports present at that moment.
//
// Threads: the user-interface thread.
class CPortComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CPortComboBox(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    // Emitted before the list opens; handlers may replace the items.
    void AboutToDropDown();
};
