#pragma once

#include <QWidget>

// A drawing of the SNV72 module (circuit board with solar cell, antenna and the three A/D
// inputs), 182 x 98 pixels, for the top right corner of the configuration window.
// Thread affinity: the user-interface thread.
class CModulePicture : public QWidget {
public:
    static constexpr int WIDTH = 182;
    static constexpr int HEIGHT = 98;

    explicit CModulePicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
