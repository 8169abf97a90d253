#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The small borderless window that tells the user to wait while the program blocks the user
// interface (clearing the receive buffers, detecting modules). Created once and reused.
//
// Threads: the user-interface thread.
class CPleaseWaitWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* INITIAL_TEXT = "PLEASE WAIT WHILE THE RECEIVING FINISHES ...";

    explicit CPleaseWaitWindow(QWidget* parent = nullptr);

    // Sets the text, shows the window over its parent and paints it at once, since the
    // caller goes on blocking the event loop.
    void ShowText(const QString& text);
    // Removes the window.
    void Remove();
    QString Text() const;

signals:
    // Every text shown, in order (detection changes it while it blocks the user).
    void TextShown(const QString& text);

private:
    QLabel* m_text;
};
