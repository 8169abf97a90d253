// The "TViolation options" dialog and the view's time-limit actions.
#include "monitor/ui/ViolationOptionsDlg.h"
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "support/OldTelegram.h"

#include "FakeDevice.h"
#include "support/DesktopFakes.h"
#include "support/MonitorFakes.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using monitortest::FakeActions;
using monitortest::FakeDialogs;
using monitortest::FakeWindows;

namespace {

using Dlg = CViolationOptionsDlg;

// A target program that does not answer: each search waits until the test lets it go (or
// for the fail-safe time) and says whether another call ran beside it.
class HangingWindows final : public monitor::IDesktopWindows {
public:
    // Bounds each search's wait, so a test that never calls Release still ends; the search then
    // returns 0 as if no window had been found.
    static constexpr std::chrono::seconds FAIL_SAFE{5};

    // A second caller that enters while m_inside is set records the overlap; each entry counts as
    // a search and wakes WaitUntilHanging before blocking. The result is always handle 0.
    monitor::WindowHandle FindTopLevelWindow(const std::string&) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_inside)
            m_overlapped = true;
        m_inside = true;
        ++m_searches;
        m_changed.notify_all();
        // wait_for releases the mutex while it waits, so the test thread can call Release, Idle
        // and the counters during the hang.
        m_changed.wait_for(lock, FAIL_SAFE, [this] { return m_released; });
        m_inside = false;
        // The notify lets a waiter that watches m_inside see that the search is over.
        m_changed.notify_all();
        return 0;
    }
    // The child search and the message send do nothing, so no click ever reaches a window.
    monitor::WindowHandle FindChildWindow(monitor::WindowHandle, const std::string&) override {
        return 0;
    }
    void SendWindowMessage(monitor::WindowHandle, monitor::WindowMessage) override {}

    // Whether a search is waiting for the target now, after up to `timeout` for one to start.
    bool WaitUntilHanging(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // With a predicate, wait_for returns the predicate's value at timeout, so false means no
        // search was inside within `timeout`.
        return m_changed.wait_for(lock, timeout, [this] { return m_inside; });
    }
    // m_released is never cleared, so every search after Release returns at once.
    void Release() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool Idle() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return !m_inside;
    }
    int Searches() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_searches;
    }
    bool Overlapped() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_overlapped;
    }

private:
    // This one mutex guards all four state fields, and m_changed is signalled on each change of
    // m_inside or m_released.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_released = false;
    bool m_overlapped = false;
    int m_searches = 0;
};

using monitortest::OldTelegram;

} // namespace

class ViolationOptionsDlgTest : public QObject {
    Q_OBJECT

private:
    // m_actions is declared before m_handler and is passed to it by reference, so it must stay
    // alive as long as the handler does.
    std::unique_ptr<CSettingsStore> m_settings;
    FakeActions m_actions;
    std::unique_ptr<monitor::CViolationHandler> m_handler;
    FakeDialogs m_dialogs;
    std::unique_ptr<Dlg> m_dlg;

    // Rebuilds the dialog so that it reads the current settings; tests that change the settings
    // call it again after init.
    void MakeDialog() { m_dlg = std::make_unique<Dlg>(*m_settings, *m_handler, m_dialogs); }
    // qobject_cast yields null when the control with that id is not a T.
    template <typename T> T* Control(int id) const { return qobject_cast<T*>(m_dlg->Control(id)); }
    bool Enabled(int id) const { return m_dlg->Control(id)->isEnabled(); }

private slots:
    void init() {
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini", "/nonexistent");
        m_settings->m_bTViolationAddLog = 1;
        m_settings->m_bTViolationSendClickMessage = 0;
        m_settings->m_bTViolationFromTitle = 1;
        m_settings->m_sTViolationWindowTitle = "Target";
        m_settings->m_sTViolationWindowButton = "&Stop";
        // The handle edit shows this value as hex without a prefix, "3A00007".
        m_settings->m_iTViolationHandler = 0x3A00007;
        // Assigned rather than rebuilt, so the handler created next refers to the same member,
        // with the recorded calls and found handles of earlier tests dropped.
        m_actions = FakeActions();
        m_dialogs.messages.clear();
        m_handler = std::make_unique<monitor::CViolationHandler>(m_actions);
        MakeDialog();
    }
    // Only the dialog is reset here; init replaces the other members before the next test.
    void cleanup() { m_dlg.reset(); }

    void showsTheStoredValuesAndTexts() {
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("TViolation options"));
        QVERIFY(Control<QCheckBox>(Dlg::IDC_ADD_LOG)->isChecked());
        QVERIFY(!Control<QCheckBox>(Dlg::IDC_SEND_CLICK)->isChecked());
        QCOMPARE(Control<QCheckBox>(Dlg::IDC_TRIGGER_DTR)->text(),
                 QStringLiteral("Trigger ON the DTR  line (need receiving restart)"));
        QCOMPARE(Control<QRadioButton>(Dlg::IDC_FROM_HANDLE)->text(),
                 QStringLiteral("From Handle (hex):"));
        QVERIFY(Control<QRadioButton>(Dlg::IDC_FROM_TITLE)->isChecked());
        QCOMPARE(Control<QLineEdit>(Dlg::IDC_WINDOW_TITLE)->text(), QStringLiteral("Target"));
        QCOMPARE(Control<QLineEdit>(Dlg::IDC_BUTTON_NAME)->text(), QStringLiteral("&Stop"));
        QCOMPARE(Control<QLineEdit>(Dlg::IDC_HANDLE)->text(), QStringLiteral("3A00007"));
        QCOMPARE(Control<QLabel>(Dlg::IDC_BUTTON_LABEL)->text(), QStringLiteral("Button name:"));
    }

    void enableRulesFollowTheClickSwitchAndTheMode() {
        // Opened with the click switch off: only the target edits of title mode take input.
        for (int id :
             {Dlg::IDC_FROM_TITLE, Dlg::IDC_FROM_HANDLE, Dlg::IDC_TEST_CLICK, Dlg::IDC_HANDLE})
            QVERIFY2(!Enabled(id), qPrintable(QString::number(id)));
        for (int id : {Dlg::IDC_WINDOW_TITLE, Dlg::IDC_BUTTON_NAME, Dlg::IDC_BUTTON_LABEL})
            QVERIFY2(Enabled(id), qPrintable(QString::number(id)));

        // With the switch on, the mode controls, the test button and the title-mode edits take
        // input, and the handle edit stays off because the mode is still title.
        Control<QCheckBox>(Dlg::IDC_SEND_CLICK)->click();
        for (int id : {Dlg::IDC_FROM_TITLE, Dlg::IDC_FROM_HANDLE, Dlg::IDC_TEST_CLICK,
                       Dlg::IDC_WINDOW_TITLE, Dlg::IDC_BUTTON_NAME, Dlg::IDC_BUTTON_LABEL})
            QVERIFY2(Enabled(id), qPrintable(QString::number(id)));
        QVERIFY(!Enabled(Dlg::IDC_HANDLE));

        Control<QRadioButton>(Dlg::IDC_FROM_HANDLE)->click();
        // Picking the mode writes the setting at once, not only on accept.
        QCOMPARE(m_settings->m_bTViolationFromTitle, 0); // stored at once
        QVERIFY(Enabled(Dlg::IDC_HANDLE));
        QVERIFY(!Enabled(Dlg::IDC_WINDOW_TITLE));
        QVERIFY(!Enabled(Dlg::IDC_BUTTON_NAME));
        QVERIFY(!Enabled(Dlg::IDC_BUTTON_LABEL));

        // Off again: the radios, the test button and the handle edit go off.
        Control<QCheckBox>(Dlg::IDC_SEND_CLICK)->click();
        // The mode is still handle here, so the title edit stays off too; with the switch off, the
        // handle edit is off in either mode.
        for (int id : {Dlg::IDC_FROM_TITLE, Dlg::IDC_FROM_HANDLE, Dlg::IDC_TEST_CLICK,
                       Dlg::IDC_HANDLE, Dlg::IDC_WINDOW_TITLE})
            QVERIFY2(!Enabled(id), qPrintable(QString::number(id)));
        // The other controls always take input.
        for (int id :
             {Dlg::IDC_ADD_LOG, Dlg::IDC_TRIGGER_DTR, Dlg::IDC_BEEP, Dlg::IDC_START_SENDER})
            QVERIFY(Enabled(id));
    }

    // A stored handle mode with the switch on must open with the handle radio checked and the
    // handle edit enabled.
    void storedModeOpensWithItsRadio() {
        m_settings->m_bTViolationFromTitle = 0;
        m_settings->m_bTViolationSendClickMessage = 1;
        MakeDialog();
        QVERIFY(Control<QRadioButton>(Dlg::IDC_FROM_HANDLE)->isChecked());
        QVERIFY(Enabled(Dlg::IDC_HANDLE));
        QVERIFY(!Enabled(Dlg::IDC_WINDOW_TITLE));
    }

    void okStoresEveryValue() {
        Control<QCheckBox>(Dlg::IDC_ADD_LOG)->click();
        Control<QCheckBox>(Dlg::IDC_TRIGGER_DTR)->click();
        Control<QCheckBox>(Dlg::IDC_SEND_CLICK)->click();
        Control<QCheckBox>(Dlg::IDC_BEEP)->click();
        Control<QLineEdit>(Dlg::IDC_WINDOW_TITLE)->setText(QStringLiteral("Pokeline"));
        Control<QLineEdit>(Dlg::IDC_BUTTON_NAME)->setText(QStringLiteral("&Poke"));
        Control<QRadioButton>(Dlg::IDC_FROM_HANDLE)->click();
        QLineEdit* handle = Control<QLineEdit>(Dlg::IDC_HANDLE);
        handle->clear();
        // The handle edit takes only hex input, with the x of a leading 0x let through; "0x42a0"
        // is later stored as 0x42A0.
        QTest::keyClicks(handle, QStringLiteral("0x4g2a0")); // the 'g' is refused
        QCOMPARE(handle->text(), QStringLiteral("0x42a0"));
        m_dlg->accept();

        QCOMPARE(m_settings->m_bTViolationAddLog, 0);
        QCOMPARE(m_settings->m_bTViolationTriggerDTR, 1);
        QCOMPARE(m_settings->m_bTViolationSendClickMessage, 1);
        QCOMPARE(m_settings->m_bTViolationBeep, 1);
        QCOMPARE(m_settings->m_bTViolationFromTitle, 0);
        QCOMPARE(m_settings->m_sTViolationWindowTitle, std::string("Pokeline"));
        QCOMPARE(m_settings->m_sTViolationWindowButton, std::string("&Poke"));
        QCOMPARE(m_settings->m_iTViolationHandler, 0x42A0);
    }

    // Reject drops the switch changes, so add-log stays 1 and beep stays 0, but the target edits
    // are stored anyway; "1F" without a prefix is read as hex 0x1F.
    void cancelStoresTheTargetButNotTheSwitches() {
        Control<QCheckBox>(Dlg::IDC_ADD_LOG)->click();
        Control<QCheckBox>(Dlg::IDC_BEEP)->click();
        Control<QLineEdit>(Dlg::IDC_WINDOW_TITLE)->setText(QStringLiteral("Other"));
        Control<QLineEdit>(Dlg::IDC_BUTTON_NAME)->setText(QStringLiteral("Go"));
        Control<QLineEdit>(Dlg::IDC_HANDLE)->setText(QStringLiteral("1F"));
        m_dlg->reject();

        QCOMPARE(m_settings->m_bTViolationAddLog, 1);
        QCOMPARE(m_settings->m_bTViolationBeep, 0);
        QCOMPARE(m_settings->m_sTViolationWindowTitle, std::string("Other"));
        QCOMPARE(m_settings->m_sTViolationWindowButton, std::string("Go"));
        QCOMPARE(m_settings->m_iTViolationHandler, 0x1F);
    }

    // Three test clicks: before any top-level handle is set, the dialog reports the missing
    // window; with window 5 found, it reports the missing button; with child 6 found, it clicks 6
    // and shows no message. That gives two messages.
    void testClickReportsTheMissingWindowAndButton() {
        Control<QCheckBox>(Dlg::IDC_SEND_CLICK)->click();
        Control<QLineEdit>(Dlg::IDC_WINDOW_TITLE)->setText(QStringLiteral("Nowhere"));
        Control<QLineEdit>(Dlg::IDC_BUTTON_NAME)->setText(QStringLiteral("Nothing"));
        Control<QPushButton>(Dlg::IDC_TEST_CLICK)->click();
        m_actions.topLevel = 5;
        Control<QPushButton>(Dlg::IDC_TEST_CLICK)->click();
        m_actions.child = 6;
        Control<QPushButton>(Dlg::IDC_TEST_CLICK)->click();

        QCOMPARE(m_dialogs.messages.size(), std::size_t{2});
        QCOMPARE(m_dialogs.messages[0].text, std::string("Window with title 'Nowhere' not found!"));
        QCOMPARE(m_dialogs.messages[1].text,
                 std::string("Window 'Nowhere' contains no button with name 'Nothing' not found!"));
        QCOMPARE(m_actions.calls.back(), std::string("click 6"));
    }

    void testClickByHandleUsesTheTypedHandle() {
        m_settings->m_bTViolationSendClickMessage = 1;
        m_settings->m_bTViolationFromTitle = 0;
        MakeDialog();
        Control<QLineEdit>(Dlg::IDC_HANDLE)->setText(QStringLiteral("0x2A"));
        Control<QPushButton>(Dlg::IDC_TEST_CLICK)->click();
        // The typed "0x2A" is read as hex 42, and FakeActions logs handles in decimal; the target
        // is shown and focused before the click.
        QCOMPARE(m_actions.calls, (std::vector<std::string>{"show 42", "focus 42", "click 42"}));
        QVERIFY(m_dialogs.messages.empty());
    }

    void startMessageSenderStartsTheToolBesideTheProgram() {
        std::vector<std::string> started;
        bool runs = true;
        // The starter replaces the real launch; `runs` is captured by reference, so changing it
        // later switches the result of the next start.
        m_dlg->SetStarter([&](const std::string& program) {
            started.push_back(program);
            return runs;
        });
        Control<QPushButton>(Dlg::IDC_START_SENDER)->click();
        QCOMPARE(started.size(), std::size_t{1});
        // The message sender is looked for in the folder of the running program.
        QCOMPARE(started[0], QCoreApplication::applicationDirPath().toStdString() + "/pokeline");
        QVERIFY(m_dialogs.messages.empty());

        runs = false;
        Control<QPushButton>(Dlg::IDC_START_SENDER)->click();
        QCOMPARE(m_dialogs.messages.size(), std::size_t{1});
        // A failed start reports the full path it tried.
        QCOMPARE(m_dialogs.messages[0].text,
                 "The message sender '" + started[0] + "' could not be started!");
    }

    void defaultStarterRunsAProgramWithoutAShell() {
        // A path with a blank and a shell character is one program, not a command line.
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("started"));
        const QString program = dir.filePath(QStringLiteral("my tool;x"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        // StartDetached must return true for an executable and false for a path that does not
        // exist; the marker that the script creates shows the odd path ran as one program.
        QVERIFY(CViolationOptionsDlg::StartDetached(program.toStdString()));
        QVERIFY(!CViolationOptionsDlg::StartDetached(
            dir.filePath(QStringLiteral("missing")).toStdString()));
        // Polled because the detached process runs on its own after StartDetached has returned.
        QTRY_VERIFY(QFile::exists(marker));
    }

    // A target program that hangs never stalls the window's receive tick: the search runs
    // beside it, and the clicks of later violations wait for it, one at a time.
    void aHangingTargetNeverStallsTheReceiveTick() {
        // The view lives in an inner block so it is destroyed while `windows`, the link and the
        // settings declared above it still exist.
        QTemporaryDir dir;
        CSettingsStore settings("/nonexistent/Corvane.ini", dir.path().toStdString());
        settings.m_sLogFilePath = dir.path().toStdString() + "/";
        settings.m_bTViolationSendClickMessage = 1;
        settings.m_bTViolationFromTitle = 1;
        settings.m_sTViolationWindowTitle = "Hanging";
        CLinkwell link;
        link.AttachDevice(std::make_unique<CFakeDevice>());
        CScriptedMessageService messages;
        HangingWindows windows;
        {
            CCorvaneView view(link, settings, messages);
            view.SetDesktopWindows(&windows);
            // Each call adds a telegram for `id`, sets a time limit on it that must be accepted
            // with 0, and runs one receive tick, which is where the violation's click is started.
            const auto violate = [&view](DWORD id) {
                view.ProcessTelegram(OldTelegram(id));
                QCOMPARE(view.Engine().Statistics().SetTimeLimit(7, id, 0, 1000), 0);
                view.PollReceiveBuffer();
            };
            violate(0x0A);
            // The first search blocks inside FindTopLevelWindow, yet violate has already returned,
            // so the search runs beside the tick.
            QVERIFY(windows.WaitUntilHanging(std::chrono::seconds(10)));
            // Returned while the target hangs; the next clicks wait for their turn, and a
            // click to a target that already waits is not queued twice.
            violate(0x0B);
            violate(0x0C);
            // Two more violations during the hang start no second search.
            QCOMPARE(windows.Searches(), 1);
            windows.Release();
            // Exactly two searches in all: the first, and one for the clicks of 0x0B and 0x0C,
            // which aim at the same window. Idle also makes sure the last search has ended before
            // the block destroys the view.
            QTRY_VERIFY_WITH_TIMEOUT(windows.Searches() == 2 && windows.Idle(), 10000);
            QVERIFY(!windows.Overlapped());
            // Even though every search finds nothing, the view shows no message.
            QVERIFY(messages.Messages().empty());
        }
    }

    // The view runs the actions of its settings: before, violations were only counted.
    void theViewClicksAtAViolationAsConfigured() {
        QTemporaryDir dir;
        CSettingsStore settings("/nonexistent/Corvane.ini", dir.path().toStdString());
        settings.m_sLogFilePath = dir.path().toStdString() + "/";
        settings.m_bTViolationSendClickMessage = 1;
        settings.m_bTViolationFromTitle = 1;
        settings.m_sTViolationWindowTitle = "Target";
        settings.m_sTViolationWindowButton = "Go";
        CLinkwell link;
        link.AttachDevice(std::make_unique<CFakeDevice>());
        CScriptedMessageService messages;
        FakeWindows windows;
        // FakeWindows answers the title search with handle 3 and the button search with 4, so the
        // expected sequence finds, focuses and clicks those handles.
        windows.topLevel = 3;
        windows.child = 4;
        {
            CCorvaneView view(link, settings, messages);
            view.SetDesktopWindows(&windows);
            view.ProcessTelegram(OldTelegram(0x0A));
            QCOMPARE(view.Engine().Statistics().SetTimeLimit(7, 0x0A, 0, 1000), 0);
            view.PollReceiveBuffer();
            // Polled because the click runs beside the receive tick, not inside it.
            QTRY_COMPARE(windows.Calls(),
                         (std::vector<std::string>{"find 'Target'", "focus 3", "child 3 'Go'",
                                                   "focus 4", "click 4"}));

            // Switched off in the dialog: no more clicks.
            QTimer::singleShot(0, &view, [&view] {
                auto* dlg = view.findChild<CViolationOptionsDlg*>();
                QVERIFY(dlg);
                qobject_cast<QCheckBox*>(dlg->Control(Dlg::IDC_SEND_CLICK))->click();
                dlg->accept();
            });
            view.ShowViolationOptions();
            QCOMPARE(settings.m_bTViolationSendClickMessage, 0);
            // Still exactly the five calls of the first violation.
            QVERIFY(windows.Calls().size() == 5);
            windows.calls.clear();
            view.Engine().Statistics().SetTimeLimit(7, 0x0A, 0, 50);
            // The wait outlasts the new limit of 50, so the next tick counts a violation.
            QTest::qWait(80);
            view.PollReceiveBuffer();
            // A violation is counted but no window call is made, because the click switch is now
            // off.
            QVERIFY(view.Engine().Statistics().Entries()[0].m_violationCount > 0);
            QVERIFY(windows.Calls().empty());
        }
    }
};

// QTEST_MAIN creates the application object that the dialog's widgets need.
QTEST_MAIN(ViolationOptionsDlgTest)
#include "ViolationOptionsDlgTest.moc"
