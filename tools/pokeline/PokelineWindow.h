#pragma once
// The window of the click target tool: a button that counts the clicks it receives (also
// from other programs over the accessibility bus) and shows the time of the last one, and
// fields to send a click to a button of another window, so both directions can be tried.

#include "monitor/DesktopWindows.h"
#include "tools/pokeline/Pokeline.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// User-interface thread only. The windows interface must outlive the window.
class CPokelineWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* TITLE = "Pokeline";
    static constexpr const char* POKE_TEXT = "&Poke";
    // The local time of a click as "hh:mm:ss.mmm"; replaceable for tests.
    using TimeSource = std::function<std::string()>;

    explicit CPokelineWindow(monitor::IDesktopWindows& windows, QWidget* parent = nullptr);
    void SetTimeSource(TimeSource source) { m_time = std::move(source); }

    const CPokeline& State() const { return m_state; }
    QPushButton* PokeButton() const { return m_poke; }
    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* ButtonEdit() const { return m_button; }
    QPushButton* SendButton() const { return m_send; }
    QLabel* CountLabel() const { return m_count; }
    QLabel* LastLabel() const { return m_last; }
    QLabel* ResultLabel() const { return m_result; }

signals:
    // The own button was clicked; `clicks` counts every click so far.
    void Poked(int clicks);

private:
    void OnPoke();
    void OnSend();

    monitor::IDesktopWindows& m_windows;
    CPokeline m_state;
    TimeSource m_time;
    QPushButton* m_poke = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_last = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_button = nullptr;
    QPushButton* m_send = nullptr;
    QLabel* m_result = nullptr;
};
