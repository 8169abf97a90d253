/*
 * Drives the receiving timer of CCorvaneView with a DrivenClock whose time each test sets, so
 * schedule logic runs without real waiting. Choose fills the setup dialog like a user. The view
 * then keeps a pending moment, shows it in the status bar and arms ScheduleTimer. Tests simulate
 * the timer firing by moving m_clock and calling OnScheduleTimer. At the moment the view connects
 * and creates a log file if it was disconnected, or disconnects if it was connected, then clears
 * the pending state.
 */
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/ScheduleDialog.h"

#include "FakeDevice.h"
#include "support/DrivenClock.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using monitortest::DrivenClock;
using monitortest::Time;

} // namespace

class ScheduleViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    std::unique_ptr<CCorvaneView> m_view;
    DrivenClock m_clock;
    // Counts CommandStateChanged signals since init.
    int m_commandStateChanges = 0;

    // "00.00.0000 - 00:00:00" here means nothing is pending.
    QString ScheduledText() const {
        return m_statusBar->StatusText(CMonitorStatusBar::PART_SCHEDULED_TIME);
    }
    // Opens the setup dialog, picks the day, hour and minute and presses "ENABLE TIMER".
    CScheduleDialog* Choose(QDate day, int hour, int minute) {
        // With nothing pending this opens the dialog. With a moment pending it cancels instead and
        // opens no dialog, so null is returned.
        m_view->ReceivingTimerCommand();
        CScheduleDialog* dialog = m_view->ScheduleDialog();
        if (!dialog)
            return nullptr;
        dialog->Calendar().setSelectedDate(day);
        // Each index equals its value, since the combos list hours 0 to 23 and minutes 00 to 59.
        dialog->Hour().setCurrentIndex(hour);
        dialog->Minute().setCurrentIndex(minute);
        QTest::mouseClick(&dialog->EnableButton(), Qt::LeftButton);
        return dialog;
    }
    // A moment one minute from the clock's 14:30:25.400, due at 14:31:25.400.
    void ScheduleInOneMinute() {
        // The seconds and milliseconds of now carry over into the moment, giving a delay of
        // exactly 60,000 ms.
        Choose(QDate(2026, 3, 10), 14, 31);
        QVERIFY(m_view->IsSchedulePending());
        // Polled because the dialog is not gone straight after the click.
        QTRY_VERIFY(!m_view->ScheduleDialog()); // closed and gone
    }

private slots:
    void init() {
        // Each test starts at 14:30:25.400 unless it sets the clock itself.
        m_clock.now = Time(2026, 3, 10, 14, 30, 25, 400);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
        m_view->SetScheduleClock(&m_clock);
        m_commandStateChanges = 0;
        connect(m_view.get(), &CCorvaneView::CommandStateChanged, this,
                [this] { ++m_commandStateChanges; });
    }
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
    }

    // The dialog takes its defaults from the clock: today selected and a range up to one month
    // ahead. It opens on the current hour and minute, with two-digit minute texts and ENABLE as
    // the default button. Rejecting it schedules nothing.
    void theDialogStartsNowWithinOneMonth() {
        m_view->ReceivingTimerCommand();
        CScheduleDialog* dialog = m_view->ScheduleDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Start/Stop receiving timer setup"));
        QCOMPARE(dialog->Calendar().selectedDate(), QDate(2026, 3, 10));
        QCOMPARE(dialog->Calendar().minimumDate(), QDate(2026, 3, 10));
        QCOMPARE(dialog->Calendar().maximumDate(), QDate(2026, 4, 10));
        QCOMPARE(dialog->Hour().count(), 24);
        QCOMPARE(dialog->Hour().currentText(), QStringLiteral("14"));
        QCOMPARE(dialog->Minute().count(), 60);
        QCOMPARE(dialog->Minute().itemText(5), QStringLiteral("05"));
        QCOMPARE(dialog->Minute().currentText(), QStringLiteral("30"));
        QVERIFY(dialog->EnableButton().isDefault());
        QCOMPARE(dialog->EnableButton().text(), QStringLiteral("ENABLE TIMER"));
        dialog->reject();
        QVERIFY(!m_view->IsSchedulePending());
    }

    void refusedMomentsKeepTheDialogOpen() {
        struct Case {
            const char* what;
            QDate day;
            int hour, minute;
            std::string text;
        };
        // A past minute is refused, and so is 21 days ahead, because it exceeds the 20-day limit
        // even though the calendar allows a month.
        const Case cases[] = {
            {"a minute that has passed", QDate(2026, 3, 10), 14, 29,
             "The start time can't be later than the current time!"},
            {"21 days ahead", QDate(2026, 3, 31), 14, 30,
             "The maximum time difference can be 20 days! Current selection is 21 days."},
        };
        for (const Case& c : cases) {
            // Clears recorded messages so each case sees only its own warning.
            m_messages->Reset();
            CScheduleDialog* dialog = Choose(c.day, c.hour, c.minute);
            QVERIFY2(dialog, c.what);
            QCOMPARE(m_messages->Messages().size(), std::size_t{1});
            const SMessage& shown = m_messages->Messages()[0].message;
            QCOMPARE(shown.text, c.text);
            QCOMPARE(shown.caption, std::string("Corvane Start/Stop timer setup"));
            QCOMPARE(shown.icon, EMessageIcon::Warning);
            QVERIFY2(dialog->isVisible(), c.what);
            QVERIFY2(!m_view->IsSchedulePending(), c.what);
            QCOMPARE(ScheduledText(), QStringLiteral("00.00.0000 - 00:00:00"));
            dialog->reject();
            QTRY_VERIFY(!m_view->ScheduleDialog());
        }
        QVERIFY(!m_view->ScheduleTimer().isActive());
    }

    void aPendingMomentConnectsAndCreatesTheLogFile() {
        ScheduleInOneMinute();
        QCOMPARE(ScheduledText(), QStringLiteral("10.03.2026 - 14:31:25"));
        QCOMPARE(m_view->Schedule().Delay(), 60'000);
        QVERIFY(m_commandStateChanges > 0); // the menu's check mark follows
        QVERIFY(m_view->ScheduleTimer().isActive());
        // The interval is capped at RECHECK_MS, so the timer may fire before the moment and the
        // view then checks the clock again.
        QVERIFY(m_view->ScheduleTimer().interval() <= monitor::CReceivingSchedule::RECHECK_MS);

        // Woken early: waits again for the rest.
        m_clock.now = Time(2026, 3, 10, 14, 31, 0, 400);
        // At 14:31:00.400, 25 s early, the view stays disconnected and rearms for exactly 25,000
        // ms.
        m_view->OnScheduleTimer();
        QVERIFY(!m_view->IsConnected());
        QVERIFY(m_view->ScheduleTimer().isActive());
        QCOMPARE(m_view->ScheduleTimer().interval(), 25'000);

        m_clock.now = Time(2026, 3, 10, 14, 31, 25, 400);
        // Disconnected at the moment, so connecting must also open a new log file.
        QVERIFY(m_view->IsNewLogFilePending());
        m_view->OnScheduleTimer();
        QVERIFY(m_view->IsConnected());
        QVERIFY(m_view->LogFile().HasFile());
        QVERIFY(QFileInfo::exists(QString::fromStdString(m_view->LogFile().GetFullPath())));
        QVERIFY(!m_view->IsSchedulePending());
        QVERIFY(!m_view->ScheduleTimer().isActive());
        QCOMPARE(ScheduledText(), QStringLiteral("00.00.0000 - 00:00:00"));
        m_view->Disconnect();
    }

    void aPendingMomentDisconnectsWhenConnected() {
        // Connected first, so the moment has to disconnect.
        QVERIFY(m_view->Connect());
        ScheduleInOneMinute();
        // A connect builds the status bar anew; the pending moment stays shown.
        m_view->Disconnect();
        QVERIFY(m_view->Connect());
        QCOMPARE(ScheduledText(), QStringLiteral("10.03.2026 - 14:31:25"));

        m_clock.now = Time(2026, 3, 10, 14, 31, 25, 350);
        m_view->OnScheduleTimer(); // 50 ms early: the real timer takes the rest
        QVERIFY(m_view->IsConnected());
        m_clock.now = Time(2026, 3, 10, 14, 31, 25, 400);
        // The rearmed timer fires for the remaining 50 ms during the QTRY wait; the view then
        // disconnects, closes the device and clears the pending moment.
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->IsConnected(), 5000);
        QVERIFY(!m_view->IsSchedulePending());
        QVERIFY(!m_link->IsDeviceOpen());
    }

    void theMenuCommandCancelsWithoutTheDialog() {
        ScheduleInOneMinute();
        // A second command while a moment is pending cancels it; a later OnScheduleTimer at the
        // old moment then does nothing.
        m_view->ReceivingTimerCommand();
        QVERIFY(!m_view->ScheduleDialog());
        QVERIFY(!m_view->IsSchedulePending());
        QVERIFY(!m_view->ScheduleTimer().isActive());
        QCOMPARE(ScheduledText(), QStringLiteral("00.00.0000 - 00:00:00"));
        m_clock.now = Time(2026, 3, 10, 14, 31, 25, 400);
        m_view->OnScheduleTimer();
        QVERIFY(!m_view->IsConnected());
        // The next command opens the dialog on the moment chosen last.
        m_view->ReceivingTimerCommand();
        QVERIFY(m_view->ScheduleDialog());
        // The dialog reopens on minute 31, the last one chosen, not on the current minute 30.
        QCOMPARE(m_view->ScheduleDialog()->Minute().currentText(), QStringLiteral("31"));
        m_view->ScheduleDialog()->reject();
    }

    // From the 30th at 22:00:10 to the 2nd at 08:00:10 across the year end is 2 days and 10 hours,
    // which is 58 * 3,600,000 ms. That is under the 20-day limit, so no warning appears.
    void lateDecemberToEarlyJanuaryIsAFewDays() {
        m_clock.now = Time(2026, 12, 30, 22, 0, 10);
        Choose(QDate(2027, 1, 2), 8, 0);
        QVERIFY(m_messages->Messages().empty());
        QVERIFY(m_view->IsSchedulePending());
        QCOMPARE(m_view->Schedule().Delay(), std::int64_t{(2 * 24 + 10) * 3600'000LL});
        QCOMPARE(ScheduledText(), QStringLiteral("02.01.2027 - 08:00:10"));
    }
};

QTEST_MAIN(ScheduleViewTest)
#include "ScheduleViewTest.moc"
