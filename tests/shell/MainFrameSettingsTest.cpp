/*
 * Qt Test cases for the commands of the Settings and Tools menus of CMainFrame. For each test,
 * init builds a fresh frame over a temporary folder, a link with a fake device and a scripted
 * message service, and cleanup tears it down. Commands are triggered through the frame's QAction
 * for a command id, and their effects are read back through the view's dialogs, the schedule state
 * and the recorded messages. A DrivenClock replaces the schedule's clock, so scheduling does not
 * depend on the real time.
 */
#include "modulcom/ModulCom.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/scripteditor/ScriptDialog.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/ScheduleDialog.h"
#include "monitor/ui/SettingsDialog.h"

#include "FakeDevice.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A clock the test controls; Now returns whatever the test put in the now field.
class DrivenClock final : public monitor::IClock {
public:
    SYSTEMTIME now;
    DrivenClock() {
        now.wYear = 2026;
        now.wMonth = 3;
        now.wDay = 10;
        now.wHour = 14;
        now.wMinute = 30;
    }
    SYSTEMTIME Now() override { return now; }
};

} // namespace

// The commands of the "S&ettings" and "&Tools" menus in the main window.
class MainFrameSettingsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMainFrame> m_frame;
    DrivenClock m_clock;

    QAction* Action(int command) const { return m_frame->Action(command); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        // Keeps log output inside the temporary folder, which is removed with m_dir.
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_messages = std::make_unique<CScriptedMessageService>();
        m_frame = std::make_unique<CMainFrame>(*m_link, *m_settings, *m_messages);
        // Set after the frame exists, because the clock is installed on its view; m_clock lives as
        // long as the fixture.
        m_frame->View().SetScheduleClock(&m_clock);
    }
    // The frame is destroyed before the link it was built over; the module object is deleted, so
    // the next test starts without it.
    void cleanup() {
        m_frame.reset();
        m_link.reset();
        ModulCom::DeleteInstance();
    }

    void generalConfigurationOpensTheSettings() {
        QVERIFY(Action(cmd::GENERAL_SETTINGS)->isEnabled());
        Action(cmd::GENERAL_SETTINGS)->trigger();
        CSettingsDialog* dialog = m_frame->View().SettingsDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        dialog->reject();
    }

    // Triggering the command while nothing is pending only opens the schedule dialog, so the
    // action stays unchecked until Enable is clicked.
    void theTimerCommandIsCheckedWhileAMomentIsPending() {
        QAction* timer = Action(cmd::RECEIVING_TIMER);
        QVERIFY(timer->isEnabled());
        QVERIFY(timer->isCheckable());
        timer->trigger();
        QVERIFY(!timer->isChecked());
        CScheduleDialog* dialog = m_frame->View().ScheduleDialog();
        QVERIFY(dialog);
        // Choosing an hour and clicking Enable arms the schedule, and the timer action then reads
        // checked.
        dialog->Hour().setCurrentIndex(15);
        QTest::mouseClick(&dialog->EnableButton(), Qt::LeftButton);
        QVERIFY(m_frame->View().IsSchedulePending());
        QVERIFY(timer->isChecked());

        timer->trigger(); // cancels, without a dialog
        QVERIFY(!m_frame->View().IsSchedulePending());
        QVERIFY(!timer->isChecked());
        // The dialog goes away only once the event loop runs, so the check is polled.
        QTRY_VERIFY(!m_frame->View().ScheduleDialog());
    }

    void scriptingOpensTheEditorAndClosingAsksAboutChanges() {
        QVERIFY(Action(cmd::SCRIPTING)->isEnabled());
        Action(cmd::SCRIPTING)->trigger();
        CScriptDialog* editor = m_frame->ScriptEditor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        // A second trigger brings back the same editor instead of making a new one.
        Action(cmd::SCRIPTING)->trigger();
        QCOMPARE(m_frame->ScriptEditor(), editor); // one editor

        m_frame->show();
        editor->Editor().insert(QStringLiteral("x = 1;"));
        // The queued Cancel answers the question about unsaved changes, so close() is refused and
        // the window stays up.
        m_messages->QueueAnswer(EMessageAnswer::Cancel);
        QVERIFY(!m_frame->close());
        QVERIFY(m_frame->isVisible());
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.caption, std::string("CORVANE QUESTION"));

        // A termination signal does not wait for an answer.
        m_frame->CloseWithoutQuestions();
        QVERIFY(!m_frame->isVisible());
        // Still one message, so CloseWithoutQuestions closed the window without asking again.
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test,
// with init and cleanup around it.
QTEST_MAIN(MainFrameSettingsTest)
#include "MainFrameSettingsTest.moc"
