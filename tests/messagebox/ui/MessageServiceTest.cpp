/*
 * Tests two message box services. The scripted one answers from a queue and records every box it
 * is asked to show, falling back to the default button when the queue is empty. The Qt one shows a
 * real QMessageBox and blocks in its modal loop. There, CBoxAnswerer's timer finds the open box,
 * records its caption, text, icon and buttons, then presses the requested button or Escape. The
 * answerer must therefore be constructed before ShowBox is called.
 */
#include "messagebox/testing/ScriptedMessageService.h"
#include "messagebox/ui/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// These declarations let QTest data columns and QFETCH carry the project's enums and
// QMessageBox::StandardButton.
Q_DECLARE_METATYPE(EMessageButtons)
Q_DECLARE_METATYPE(EMessageAnswer)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// What the box looked like when the test answered it.
struct SSeenBox {
    bool answered = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The set of standard buttons the box showed; compared as a whole, e.g. Yes | No.
    QMessageBox::StandardButtons buttons;
    // Stays NoButton when the box had no default button.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// While it lives, waits for the next message box, records it and presses `button`
// (NoButton: presses Escape). Lives on the test's stack, so it never outlives `seen`.
class CBoxAnswerer {
public:
    // The timer starts here and fires every 20 ms from inside the modal loop that ShowBox runs.
    // This is why the answerer must exist before ShowBox blocks.
    explicit CBoxAnswerer(QMessageBox::StandardButton button) : m_button(button) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(20);
    }
    const SSeenBox& Seen() const { return m_seen; }

private:
    // Prefers the active modal widget, and falls back to any visible top-level QMessageBox. The
    // fallback covers a box that is shown but not reported as the active modal widget.
    static QMessageBox* OpenBox() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            return box;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    void Poll() {
        QMessageBox* box = OpenBox();
        // Only the first box found is recorded and answered; later ticks return at once.
        if (!box || m_seen.answered)
            return;
        m_seen.answered = true;
        m_seen.caption = box->windowTitle();
        m_seen.text = box->text();
        m_seen.icon = box->icon();
        m_seen.buttons = box->standardButtons();
        // defaultButton() gives the push button itself; standardButton maps it back to the enum
        // compared in the tests.
        m_seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                    : QMessageBox::NoButton;
        // The timer is stopped before the box is answered, so no later tick sees the closing box.
        m_poll.stop();
        // Escape makes the box return its escape button. The data rows expect No for Yes/No and
        // Cancel when Cancel is offered.
        if (m_button == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(m_button)->click();
    }

    QMessageBox::StandardButton m_button;
    QTimer m_poll;
    SSeenBox m_seen;
};

} // namespace

class MessageServiceTest : public QObject {
    Q_OBJECT

private slots:
    void scriptedServiceAnswersFromItsQueueAndRecords() {
        CScriptedMessageService messages;
        messages.QueueAnswer(EMessageAnswer::No);
        messages.QueueAnswer(EMessageAnswer::Cancel);

        // Takes the first queued answer, No, and records the box as scripted.
        const auto first = messages.ShowBox(
            "CORVANE QUESTION",
            "Are you sure yo want to clear the LOG file?\nThe statistical window and the log "
            "window will stay intact.",
            EMessageIcon::Question, EMessageButtons::YesNo, EMessageAnswer::No);
        // The struct form takes the second queued answer, Cancel; both calls share the same queue.
        const auto second = messages.Show(
            {"TCT Free", "text", EMessageIcon::Question, EMessageButtons::OkCancel, {}});
        QCOMPARE(first, EMessageAnswer::No);
        QCOMPARE(second, EMessageAnswer::Cancel);
        QCOMPARE(messages.PendingAnswers(), std::size_t{0});

        // With the queue empty every box takes its default button, as Enter would.
        QCOMPARE(messages.ShowBox("", "Telegram can't be sent."), EMessageAnswer::Ok);
        // With no default given, Yes/No falls back to Yes; the next call shows that a given
        // default wins.
        QCOMPARE(messages.ShowBox("Q", "?", EMessageIcon::Question, EMessageButtons::YesNo),
                 EMessageAnswer::Yes);
        QCOMPARE(messages.ShowBox("Q", "?", EMessageIcon::Question, EMessageButtons::YesNo,
                                  EMessageAnswer::No),
                 EMessageAnswer::No);

        const auto& seen = messages.Messages();
        // All five boxes are recorded in call order. The two answered from the queue are marked
        // scripted, and the three defaults count as unscripted.
        QCOMPARE(seen.size(), std::size_t{5});
        QCOMPARE(seen[0].message.caption, std::string("CORVANE QUESTION"));
        QCOMPARE(seen[0].message.icon, EMessageIcon::Question);
        QCOMPARE(seen[0].message.buttons, EMessageButtons::YesNo);
        QCOMPARE(seen[0].answer, EMessageAnswer::No);
        QVERIFY(seen[0].scripted);
        QCOMPARE(seen[2].message.text, std::string("Telegram can't be sent."));
        QVERIFY(!seen[2].scripted);
        QCOMPARE(messages.UnscriptedCount(), std::size_t{3});

        // Reset clears the records.
        messages.Reset();
        QVERIFY(messages.Messages().empty());
    }

    void qtServiceShowsTheBoxAndReturnsThePressedButton_data() {
        QTest::addColumn<EMessageButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("press");
        QTest::addColumn<EMessageAnswer>("answer");
        QTest::newRow("ok") << EMessageButtons::Ok << QMessageBox::Ok << EMessageAnswer::Ok;
        QTest::newRow("cancel") << EMessageButtons::OkCancel << QMessageBox::Cancel
                                << EMessageAnswer::Cancel;
        QTest::newRow("yes") << EMessageButtons::YesNo << QMessageBox::Yes << EMessageAnswer::Yes;
        QTest::newRow("no of three")
            << EMessageButtons::YesNoCancel << QMessageBox::No << EMessageAnswer::No;
        QTest::newRow("retry") << EMessageButtons::RetryCancel << QMessageBox::Retry
                               << EMessageAnswer::Retry;
        QTest::newRow("ignore") << EMessageButtons::AbortRetryIgnore << QMessageBox::Ignore
                                << EMessageAnswer::Ignore;
        // Escape rows: each expects the answer the box gives as its escape button.
        QTest::newRow("escape on yes/no")
            << EMessageButtons::YesNo << QMessageBox::NoButton << EMessageAnswer::No;
        QTest::newRow("escape with cancel")
            << EMessageButtons::YesNoCancel << QMessageBox::NoButton << EMessageAnswer::Cancel;
    }

    void qtServiceShowsTheBoxAndReturnsThePressedButton() {
        QFETCH(EMessageButtons, buttons);
        QFETCH(QMessageBox::StandardButton, press);
        QFETCH(EMessageAnswer, answer);
        CQtMessageService messages("Corvane");
        // Constructed before ShowBox so its timer is already running when the modal loop starts.
        CBoxAnswerer answerer(press);

        QCOMPARE(messages.ShowBox("CRITICAL ERROR MODUL SERIAL", "Failed to send telegram! ",
                                  EMessageIcon::Warning, buttons),
                 answer);
        const SSeenBox& seen = answerer.Seen();
        QVERIFY(seen.answered);
        QCOMPARE(seen.caption, QString("CRITICAL ERROR MODUL SERIAL"));
        QCOMPARE(seen.text, QString("Failed to send telegram! "));
        QCOMPARE(seen.icon, QMessageBox::Warning);
    }

    // An empty caption is replaced by the program name given to the service. The requested default
    // answer becomes the box's default button, while the answerer still presses Yes.
    void qtServiceUsesProgramNameAndDefaultButton() {
        CQtMessageService messages("Corvane");
        CBoxAnswerer answerer(QMessageBox::Yes);
        QCOMPARE(messages.ShowBox("", "Leave?", EMessageIcon::Question, EMessageButtons::YesNo,
                                  EMessageAnswer::No),
                 EMessageAnswer::Yes);
        const SSeenBox& seen = answerer.Seen();
        QVERIFY(seen.answered);
        QCOMPARE(seen.caption, QString("Corvane"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(seen.defaultButton, QMessageBox::No);
    }
};

QTEST_MAIN(MessageServiceTest)
#include "MessageServiceTest.moc"
