#pragma once

#include <QFrame>

class CLinearValue;
class CProfileViewer;
class QPainter;

// The drawing panel of the profile viewer: the status title, one trend gauge per linear
// value (scale, history polyline, current value), the reception counters and the
// enumerated values of the viewer's selected profile. Each paint composes the whole panel
// in an off-screen image of the panel's size and copies it in one step, so a redraw never
// shows half a panel. Draws only what the viewer holds; changes nothing.
//
// Thread affinity: the user-interface thread. The viewer is not owned and must outlive the
// panel.
class CProfilePanel : public QFrame {
public:
    CProfilePanel(const CProfileViewer& viewer, QWidget* parent = nullptr);

    // The viewer's state changed: repaints the panel and renews its accessible description,
    // which holds the panel's texts one per line (title, gauges with their newest values,
    // counters, states), for screen readers and tests.
    void Changed();

    // Composes the panel as it is drawn now, at the panel's size.
    QImage Compose() const;

    // Left edges of the counters' labels and values on a panel `panelWidth` pixels wide. The
    // places are 200 and 80 pixels from the right edge, laid out for a narrow face; with a
    // wider one a label would run into its value, so the values move right of the widest
    // label (plus `gap`), and when they would then pass the right margin both columns move
    // left together.
    struct SCounterColumns {
        int labelX;
        int valueX;
    };
    static SCounterColumns CounterColumns(int panelWidth, int widestLabel, int widestValue,
                                          int gap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawGauge(QPainter& painter, const CLinearValue& gauge, int x, int y, int w, int h) const;

    const CProfileViewer& m_viewer;
};
