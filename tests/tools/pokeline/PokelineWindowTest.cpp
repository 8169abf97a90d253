/*
 * Checks CPokelineWindow against a FakeWindows double in two tests. The first presses the poke
 * button with a fake clock and checks the counters, the label text and the Poked signal. The
 * second sets the handles the fake will return, presses the send button and compares the fake's
 * recorded calls and the result text. The first test also checks that receiving clicks never calls
 * the windows interface, and the second that sending one never counts as a click received.
 */
#include "tools/pokeline/PokelineWindow.h"

#include "support/DesktopFakes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using monitortest::FakeWindows;

class PokelineWindowTest : public QObject {
    Q_OBJECT

private slots:
    void countsTheClicksAndShowsTheLastTime() {
        FakeWindows windows;
        CPokelineWindow window(windows);
        QCOMPARE(window.windowTitle(), QStringLiteral("Pokeline"));
        QVERIFY(window.PokeButton()->isDefault()); // the target of a click by window handle
        QCOMPARE(window.CountLabel()->text(), QStringLiteral("Clicks received: 0"));
        QCOMPARE(window.LastLabel()->text(), QStringLiteral("Last click: none"));

        int tick = 0;
        // The lambda increments tick before formatting, so the first click reads 12:00:01.250 and
        // the second 12:00:02.250; the label must show the time of the second click.
        window.SetTimeSource([&tick] { return "12:00:0" + std::to_string(++tick) + ".250"; });
        QSignalSpy poked(&window, &CPokelineWindow::Poked);
        window.PokeButton()->click();
        window.PokeButton()->click();
        QCOMPARE(window.CountLabel()->text(), QStringLiteral("Clicks received: 2"));
        QCOMPARE(window.LastLabel()->text(), QStringLiteral("Last click: 12:00:02.250"));
        QCOMPARE(poked.count(), 2);
        // The signal's first argument is the running count, so the second emission carries 2.
        QCOMPARE(poked.at(1).at(0).toInt(), 2);
        QVERIFY(windows.calls.empty());
    }

    void sendsAClickAndSaysWhatHappened() {
        struct Case {
            monitor::WindowHandle topLevel, child;
            std::vector<std::string> calls;
            QString result;
        };
        // A zero topLevel makes the fake find no window and a zero child makes it find no button;
        // each calls list is the exact order of requests the window makes before stopping at the
        // first failure.
        const Case cases[] = {
            {0, 0, {"find 'Corvane'"}, QStringLiteral("No window with title 'Corvane'.")},
            {7,
             0,
             {"find 'Corvane'", "focus 7", "child 7 '&Connect'"},
             QStringLiteral("Window 'Corvane' has no button '&Connect'.")},
            {7,
             8,
             {"find 'Corvane'", "focus 7", "child 7 '&Connect'", "focus 8", "click 8"},
             QStringLiteral("Click sent to '&Connect' in 'Corvane'.")},
        };
        for (const Case& c : cases) {
            FakeWindows windows;
            windows.topLevel = c.topLevel;
            windows.child = c.child;
            CPokelineWindow window(windows);
            window.TitleEdit()->setText(QStringLiteral("Corvane"));
            window.ButtonEdit()->setText(QStringLiteral("&Connect"));
            window.SendButton()->click();
            QCOMPARE(windows.calls, c.calls);
            QCOMPARE(window.ResultLabel()->text(), c.result);
            // Each case builds a fresh fake and window, so the click count starts at 0 and sending
            // a click must leave it there.
            QCOMPARE(window.State().Clicks(), 0);
        }
    }
};

QTEST_MAIN(PokelineWindowTest)
#include "PokelineWindowTest.moc"
