// Click messages of time-limit violations end to end: the monitor view clicks the button of
// the pokeline tool over the accessibility bus. The test brings its own desktop: it runs
// inside a private session bus (started by ctest through dbus-run-session, which also
// starts the accessibility bus on demand) and starts a virtual X display for pokeline.
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/ViolationOptionsDlg.h"
#include "support/OldTelegram.h"

#include "atspi/AtspiWindows.h"

#include "FakeDevice.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kStartTimeoutMs = 30000;

using monitortest::OldTelegram;

} // namespace

class ViolationClickTest : public QObject {
    Q_OBJECT

private:
    QProcess m_xvfb;
    QProcess m_pokeline;
    QString m_display;
    QString m_pokelineOutput;
    quint32 m_pokelineWindow = 0;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    // The desktop's windows as the program hands them to its window; outlive the view.
    std::unique_ptr<atspi::CAtspiWindows> m_windows;
    std::unique_ptr<CCorvaneView> m_view;

    void MakeView() {
        if (!m_windows)
            m_windows = std::make_unique<atspi::CAtspiWindows>(
                atspi::CAtspiWindows::DEFAULT_TIMEOUT_MS, atspi::CAtspiWindows::EOwnWindows::Found);
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetDesktopWindows(m_windows.get());
    }

    // Waits until pokeline has printed a line matching `pattern`; its first capture.
    QString WaitForPokeline(const QString& pattern) {
        const QRegularExpression re(pattern);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kStartTimeoutMs) {
            const auto match = re.match(m_pokelineOutput);
            if (match.hasMatch())
                return match.captured(1);
            if (m_pokeline.state() == QProcess::NotRunning)
                break;
            m_pokeline.waitForReadyRead(200);
            m_pokelineOutput += QString::fromLocal8Bit(m_pokeline.readAllStandardOutput());
        }
        return {};
    }

    // A violation of a sender whose limit passed long ago, in one receive tick of the view.
    void Violate(DWORD id) {
        m_view->ProcessTelegram(OldTelegram(id));
        QCOMPARE(m_view->Engine().Statistics().SetTimeLimit(7, id, 0, 1000), 0);
        m_view->PollReceiveBuffer();
    }

private slots:
    void initTestCase() {
        // Started through dbus-run-session: a private session bus, never the desktop's.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run this test under dbus-run-session");

        // A free display number, chosen by the X server itself.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("800x600x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(m_xvfb.waitForStarted(kStartTimeoutMs), "Xvfb did not start");
        QElapsedTimer timer;
        timer.start();
        QByteArray number;
        while (!number.contains('\n') && timer.elapsed() < kStartTimeoutMs &&
               m_xvfb.state() == QProcess::Running) {
            m_xvfb.waitForReadyRead(200);
            number += m_xvfb.readAllStandardOutput();
        }
        QVERIFY2(number.contains('\n'), "Xvfb gave no display number");
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // Handle mode reads the window's process and title from the X server.
        qputenv("DISPLAY", m_display.toLocal8Bit());

        // Programs join the accessibility bus only once it runs: start it (on demand of the
        // session bus) with a first look at the desktop.
        atspi::CAtspiWindows windows;
        QCOMPARE(windows.FindTopLevelWindow("Pokeline"), monitor::WindowHandle{0});

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_pokeline.setProcessEnvironment(env);
        m_pokeline.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pokeline.start(QStringLiteral(POKELINE_PROGRAM), {});
        QVERIFY2(m_pokeline.waitForStarted(kStartTimeoutMs), "pokeline did not start");
        const QString handle = WaitForPokeline(QStringLiteral("window handle: 0x([0-9a-f]+)"));
        QVERIFY2(!handle.isEmpty(), qPrintable(m_pokelineOutput));
        m_pokelineWindow = handle.toUInt(nullptr, 16);

        // Until its window is on the accessibility bus.
        timer.restart();
        while (windows.FindTopLevelWindow("Pokeline") == 0 && timer.elapsed() < kStartTimeoutMs)
            QTest::qWait(200);
        QVERIFY2(windows.FindTopLevelWindow("Pokeline") != 0,
                 "pokeline did not appear on the accessibility bus");
    }

    void cleanupTestCase() {
        for (QProcess* process : {&m_pokeline, &m_xvfb}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_settings->m_bTViolationSendClickMessage = 1;
        m_settings->m_sTViolationWindowTitle = "Pokeline";
        m_settings->m_sTViolationWindowButton = "&Poke";
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_messages = std::make_unique<CScriptedMessageService>();
    }
    void cleanup() {
        m_view.reset();
        m_link.reset();
    }

    void aViolationByTitleClicksThePokelineButton() {
        m_settings->m_bTViolationFromTitle = 1;
        MakeView();
        Violate(0x0A);
        QCOMPARE(WaitForPokeline(QStringLiteral("Clicks received: (1),")), QStringLiteral("1"));
        QVERIFY(m_messages->Messages().empty()); // silent while receiving
    }

    void aViolationByHandlePressesTheDefaultButtonOfTheWindow() {
        m_settings->m_bTViolationFromTitle = 0;
        m_settings->m_iTViolationHandler = static_cast<int>(m_pokelineWindow);
        MakeView();
        Violate(0x0B);
        QCOMPARE(WaitForPokeline(QStringLiteral("Clicks received: (2),")), QStringLiteral("2"));
    }

    void missingTargetsAreSilentWhileReceiving() {
        m_settings->m_bTViolationFromTitle = 1;
        m_settings->m_sTViolationWindowButton = "No such button";
        MakeView();
        Violate(0x0C);
        m_settings->m_sTViolationWindowTitle = "No such window";
        m_view->ApplyViolationSettings();
        Violate(0x0D);
        m_settings->m_bTViolationFromTitle = 0;
        m_settings->m_iTViolationHandler = 0x7FFFFF; // no window of the display
        m_view->ApplyViolationSettings();
        Violate(0x0E);
        QVERIFY(m_messages->Messages().empty());
    }

    void testClickMessageNamesWhatIsMissing() {
        MakeView();
        CViolationOptionsDlg dlg(*m_settings, m_view->ViolationHandler(), m_view->Dialogs());
        auto* title = qobject_cast<QLineEdit*>(dlg.Control(CViolationOptionsDlg::IDC_WINDOW_TITLE));
        auto* button = qobject_cast<QLineEdit*>(dlg.Control(CViolationOptionsDlg::IDC_BUTTON_NAME));
        auto* test = qobject_cast<QPushButton*>(dlg.Control(CViolationOptionsDlg::IDC_TEST_CLICK));

        // A test runs beside the window; its button comes back when the answer is there.
        title->setText(QStringLiteral("Pokeline?"));
        test->click();
        QTRY_VERIFY_WITH_TIMEOUT(test->isEnabled(), 10000);
        title->setText(QStringLiteral("Pokeline"));
        button->setText(QStringLiteral("Poke!"));
        test->click();
        QTRY_VERIFY_WITH_TIMEOUT(test->isEnabled(), 10000);
        QCOMPARE(m_messages->Messages().size(), std::size_t{2});
        QCOMPARE(m_messages->Messages()[0].message.text,
                 std::string("Window with title 'Pokeline?' not found!"));
        QCOMPARE(m_messages->Messages()[1].message.text,
                 std::string("Window 'Pokeline' contains no button with name 'Poke!' not found!"));

        // With the right names the test clicks.
        button->setText(QStringLiteral("&Poke"));
        const QString before = WaitForPokeline(QStringLiteral(".*Clicks received: (\\d+),"));
        test->click();
        QTRY_VERIFY_WITH_TIMEOUT(test->isEnabled(), 10000);
        QCOMPARE(m_messages->Messages().size(), std::size_t{2});
        const QString expected = QString::number(before.toInt() + 1);
        QCOMPARE(WaitForPokeline(QStringLiteral("Clicks received: (") + expected + "),"), expected);
        dlg.reject();
    }
};

QTEST_MAIN(ViolationClickTest)
#include "ViolationClickTest.moc"
