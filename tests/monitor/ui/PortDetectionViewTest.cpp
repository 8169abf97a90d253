// The port combo of the monitor form on given ports and a fake sysfs tree: texts of USB
// modules, selection of the stored port, typed ports, refreshing and connecting.

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/PleaseWaitWindow.h"

#include "FakeDevice.h"
#include "support/FakePortSources.h"
#include "support/FakeSysfs.h"
#include "support/PseudoTerminal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Item texts in combo order, so a whole list can be checked with one QCOMPARE.
QStringList ComboTexts(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

} // namespace

class PortDetectionViewTest : public QObject {
    Q_OBJECT

private:
    // Holds the fake sysfs tree and the log path; init makes a new one for every test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<monitor_test::FakeSysfs> m_sys;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    // Ports and USB identifiers the view reads through SetPortSources; tests change them before
    // MakeView or a refresh.
    CFakePortSources m_ports;
    std::unique_ptr<CCorvaneView> m_view;

    // The view on a fake device (or the serial back end), its ports from m_ports.
    void MakeView(bool serial = false) {
        // The old view is destroyed before m_link is replaced, since it was built on that link.
        m_view.reset();
        m_link = std::make_unique<CLinkwell>();
        // The serial back end is used where a test really opens the pseudo-terminal.
        if (serial)
            QVERIFY(m_link->InitDevice("Serial"));
        else
            m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetPortSources(&m_ports);
    }
    QComboBox& Combo() const {
        // Looked up by id on every call, so it follows a view that MakeView has rebuilt.
        return *qobject_cast<QComboBox*>(m_view->Control(CCorvaneView::IDC_PORT));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_sys = std::make_unique<monitor_test::FakeSysfs>(m_dir->filePath("sys").toStdString());
        m_sys->AddPlatformTty("ttyS0");
        // One module, FT4ABC12, whose ttys ttyUSB6 and ttyUSB7 also appear in m_ports below.
        m_sys->AddUsbDevice("1-2", "0403", "6010", "FT4ABC12", {"ttyUSB6", "ttyUSB7"});
        m_ports = CFakePortSources();
        m_ports.m_ports = {"/dev/ttyS0", "/dev/ttyUSB6", "/dev/ttyUSB7"};
        m_ports.m_finder = monitor::CFtdiPortFinder(m_sys->Root(), "/dev");
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        // The stored port that the view should preselect; tests overwrite it before MakeView.
        m_settings->m_sComPortNum = "/dev/ttyS0";
        m_messages = std::make_unique<CScriptedMessageService>();
    }
    void cleanup() {
        m_view.reset();
        m_link.reset();
    }

    // With no m_usbIds the entries are bare paths, and the stored /dev/ttyS0 at index 0 is
    // selected.
    void withoutUsbModuleTheComboShowsBarePortNames() {
        MakeView();
        QCOMPARE(ComboTexts(Combo()), QStringList({"/dev/ttyS0", "/dev/ttyUSB6", "/dev/ttyUSB7"}));
        QCOMPARE(Combo().currentIndex(), 0);
    }

    // Only /dev/ttyUSB7 gets " - FT4ABC12A" appended; /dev/ttyUSB6 of the same module stays bare.
    void channelBOfAUsbModuleCarriesItsIdentifier() {
        m_ports.m_usbIds = {"FT4ABC12A"};
        MakeView();
        QCOMPARE(ComboTexts(Combo()),
                 QStringList({"/dev/ttyS0", "/dev/ttyUSB6", "/dev/ttyUSB7 - FT4ABC12A"}));
    }

    // The stored /dev/ttyUSB7 is matched to its decorated text; /dev/ttyUSB3, which is not listed,
    // falls back to index 0.
    void theStoredPortIsSelectedAndAVanishedOneSelectsTheFirstEntry() {
        m_ports.m_usbIds = {"FT4ABC12A"};
        m_settings->m_sComPortNum = "/dev/ttyUSB7";
        MakeView();
        QCOMPARE(Combo().currentText(), QStringLiteral("/dev/ttyUSB7 - FT4ABC12A"));
        m_settings->m_sComPortNum = "/dev/ttyUSB3";
        MakeView();
        QCOMPARE(Combo().currentIndex(), 0);
        QCOMPARE(Combo().currentText(), QStringLiteral("/dev/ttyS0"));
    }

    void droppingTheListDownAndRefreshRebuildIt() {
        MakeView();
        m_ports.m_ports = {"/dev/ttyS0", "/dev/ttyUSB7", "/dev/ttyACM0"};
        m_ports.m_usbIds = {"FT4ABC12A"};
        // Opening the popup reads m_ports and m_usbIds again.
        Combo().showPopup();
        QCOMPARE(ComboTexts(Combo()),
                 QStringList({"/dev/ttyS0", "/dev/ttyUSB7 - FT4ABC12A", "/dev/ttyACM0"}));
        Combo().hidePopup();

        QStringList shown;
        const QObject scope; // the recording ends with the test function
        connect(&m_view->PleaseWait(), &CPleaseWaitWindow::TextShown, &scope,
                [&shown](const QString& text) { shown << text; });
        m_ports.m_ports = {"/dev/ttyACM0"};
        auto* refresh = qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_REFRESH));
        QVERIFY(refresh->isEnabled());
        // click() completes the refresh before it returns, so the wait text, the hidden window and
        // the new list can be checked straight away.
        refresh->click();
        QCOMPARE(shown, QStringList({"PLEASE WAIT ... \nDETECTING PORTS !"}));
        QVERIFY(m_view->PleaseWait().isHidden());
        QCOMPARE(ComboTexts(Combo()), QStringList({"/dev/ttyACM0"}));
        QVERIFY(m_view->isEnabled());
    }

    // A typed path stays listed and selected after a refresh, and PreselectPort adds another, so 3
    // ports + 2 = 5 entries.
    void aTypedPortStaysInTheList() {
        MakeView();
        Combo().lineEdit()->setText(QStringLiteral("/tmp/corvane-sim"));
        m_view->RefreshPorts();
        QCOMPARE(ComboTexts(Combo()),
                 QStringList({"/dev/ttyS0", "/dev/ttyUSB6", "/dev/ttyUSB7", "/tmp/corvane-sim"}));
        QCOMPARE(Combo().currentText(), QStringLiteral("/tmp/corvane-sim"));
        m_view->PreselectPort(QStringLiteral("/dev/serial/by-id/usb-FTDI-if00-port0"));
        m_view->RefreshPorts();
        QCOMPARE(Combo().count(), 5);
        QCOMPARE(Combo().currentText(), QStringLiteral("/dev/serial/by-id/usb-FTDI-if00-port0"));
    }

    // The pseudo-terminal plays channel B of a USB module: its combo text has an addition,
    // and connecting opens the bare device path.
    void connectingWithAnEntryWithAdditionsOpensTheBarePort() {
        CPseudoTerminal pty;
        QVERIFY(pty.IsOpen());
        const std::filesystem::path slave(pty.SlavePath());
        // The first interface name is empty, so only the pty slave belongs to module FT9PTY00.
        m_sys->AddUsbDevice("1-3", "0403", "6010", "FT9PTY00", {"", slave.filename().string()});
        // The device directory is the slave's parent, so the fake sysfs entry maps to the real pty
        // path.
        m_ports.m_finder = monitor::CFtdiPortFinder(m_sys->Root(), slave.parent_path());
        m_ports.m_ports = {pty.SlavePath()};
        m_ports.m_usbIds = {"FT9PTY00A"};
        MakeView(true);
        const QString text = QString::fromStdString(pty.SlavePath() + " - FT9PTY00A");
        QCOMPARE(Combo().currentText(), text);
        // Connect must succeed with no message, which needs the suffix removed before opening; the
        // combo text itself is unchanged.
        QVERIFY(m_view->Connect());
        QVERIFY(m_messages->Messages().empty());
        QCOMPARE(Combo().currentText(), text);
        // Detect is disabled while connected and enabled again after Disconnect.
        QVERIFY(!m_view->Control(CCorvaneView::IDC_DETECT)->isEnabled());
        m_view->Disconnect();
        QVERIFY(m_view->Control(CCorvaneView::IDC_DETECT)->isEnabled());
    }

    void detectionDoesNothingWhileConnected() {
        CPseudoTerminal pty;
        QVERIFY(pty.IsOpen());
        m_ports.m_ports = {pty.SlavePath()};
        MakeView(true);
        QVERIFY(m_view->Connect());
        QStringList shown;
        const QObject scope; // the recording ends with the test function
        connect(&m_view->PleaseWait(), &CPleaseWaitWindow::TextShown, &scope,
                [&shown](const QString& text) { shown << text; });
        // While connected, DetectModules shows no wait text and keeps the connection.
        m_view->DetectModules();
        QVERIFY(shown.isEmpty());
        QVERIFY(m_view->IsConnected());
    }
};

QTEST_MAIN(PortDetectionViewTest)
#include "PortDetectionViewTest.moc"
