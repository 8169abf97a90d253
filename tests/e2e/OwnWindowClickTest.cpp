// Click messages to Corvane's own main window over the accessibility bus: "Test click
// message" with the title "Corvane" finds the window and presses its button. The program has
// to answer the bus while its click waits for the answer, so the test runs the window as
// users see it: on the X platform of a virtual display (started here, before the
// application object, which picks its platform once) with accessibility on, inside a
// private session bus (dbus-run-session, started by ctest).
#include "messagebox/testing/ScriptedMessageService.h"
#include "modulcom/ModulCom.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogList.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/ViolationOptionsDlg.h"
#include "shell/MainFrame.h"

#include "FakeDevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 30000;

// A virtual X display of its own, with a free number the server chooses itself.
class CVirtualDisplay {
public:
    CVirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && ::poll(&wait, 1, kTimeoutMs) == 1 && ::read(fds[0], &c, 1) == 1 &&
               c != '\n')
            number += c;
        ::close(fds[0]);
        if (c == '\n' && !number.empty())
            m_name = ":" + number;
    }
    ~CVirtualDisplay() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    // ":<number>", or empty when the server did not start.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace

class OwnWindowClickTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMainFrame> m_frame;

    CCorvaneView& View() { return m_frame->View(); }
    int LogLines() { return View().LogList().Model().LineCount(); }

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run this test under dbus-run-session");
        QCOMPARE(QApplication::platformName(), QStringLiteral("xcb"));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_settings->m_bTViolationSendClickMessage = 1;
        m_settings->m_bTViolationFromTitle = 1;
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_messages = std::make_unique<CScriptedMessageService>();
        m_frame = std::make_unique<CMainFrame>(*m_link, *m_settings, *m_messages);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Corvane"));
    }
    void cleanupTestCase() {
        m_frame.reset();
        m_link.reset();
        ModulCom::DeleteInstance();
    }

    void testClickMessageFindsTheMainWindowAndPressesItsButton() {
        View().AddLogLine({"", "a"}, 0);
        QCOMPARE(LogLines(), 1);

        CViolationOptionsDlg dlg(*m_settings, View().ViolationHandler(), View().Dialogs());
        auto* title = qobject_cast<QLineEdit*>(dlg.Control(CViolationOptionsDlg::IDC_WINDOW_TITLE));
        auto* button = qobject_cast<QLineEdit*>(dlg.Control(CViolationOptionsDlg::IDC_BUTTON_NAME));
        auto* test = qobject_cast<QPushButton*>(dlg.Control(CViolationOptionsDlg::IDC_TEST_CLICK));
        title->setText(QStringLiteral("Corvane"));
        button->setText(QStringLiteral("Clear Log"));

        // The window joins the bus a moment after it is shown: until then the test is told
        // that it is not found, and tries again.
        QElapsedTimer timer;
        timer.start();
        while (LogLines() != 0 && timer.elapsed() < 2 * kTimeoutMs) {
            const std::size_t before = m_messages->Messages().size();
            QTRY_VERIFY(test->isEnabled());
            test->click();
            // A program that is still joining may keep a call waiting for the bus timeout.
            QTRY_VERIFY_WITH_TIMEOUT(LogLines() == 0 || m_messages->Messages().size() > before,
                                     kTimeoutMs);
        }
        QCOMPARE(LogLines(), 0);

        // Found, the window says which of its buttons is missing.
        m_messages->Reset();
        button->setText(QStringLiteral("No such button"));
        QTRY_VERIFY(test->isEnabled());
        test->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_messages->Messages().size(), std::size_t{1}, kTimeoutMs);
        QCOMPARE(m_messages->Messages()[0].message.text,
                 std::string("Window 'Corvane' contains no button with name 'No such button' not "
                             "found!"));
        dlg.reject();
    }
};

int main(int argc, char** argv) {
    const CVirtualDisplay display;
    if (display.Name().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        OwnWindowClickTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "OwnWindowClickTest.moc"
