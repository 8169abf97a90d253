// The monitor window with a module behind a serial-to-network server: the port typed into
// the window is a network port name, and the window connects, shows what arrives and
// reports a server that cannot be reached as it reports a missing serial port.

#include "LoopbackPorts.h"
#include "Ser2netServer.h"
#include "support/PseudoTerminal.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulesim/ModuleSimulator.h"
#include "modulesim/TcpBridge.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/MonitorStatusBar.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Each test function gets a fresh fixture: Qt Test calls init before it and cleanup after it, so
// every test starts with its own simulator, bridge and view.
class NetworkMonitorViewTest : public QObject {
    Q_OBJECT

private:
    // Holds the settings file and the log files, and is only replaced by the next init.
    // QTemporaryDir removes its directory when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    // Serves the simulator's pseudo-terminal over TCP with RFC 2217.
    std::unique_ptr<modulesim::TcpBridge> m_bridge;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    // Holds references to m_link, m_settings and m_messages, so those must outlive it.
    std::unique_ptr<CCorvaneView> m_view;

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>(m_dir->filePath("Corvane.ini").toStdString(),
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        modulesim::SimulatorOptions options; // no senders: the test decides every frame
        options.connectSettle = 0ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        QVERIFY2(m_sim->start(&error), error.c_str());
        // Port 0 leaves the choice of listening port to the system; the tests read it back with
        // port().
        m_bridge = std::make_unique<modulesim::TcpBridge>(
            m_sim->portPath(), modulesim::TcpBridge::Protocol::Rfc2217, 0);
        QVERIFY2(m_bridge->start(&error), error.c_str());
        m_link = std::make_unique<CLinkwell>();
        // The serial back end, which the view also uses for network port names.
        QVERIFY(m_link->InitDevice("Serial"));
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
    }

    void cleanup() {
        // The view goes before the link it refers to, and the bridge goes before the simulator
        // whose port it serves.
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
        m_bridge.reset();
        m_sim.reset();
    }

    void aNetworkPortConnectsAndReceives() {
        const QString port = QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_bridge->port());
        m_view->PreselectPort(port);
        QVERIFY(m_view->Connect());
        // Frames are sent only once the simulator reports a peer on its port.
        QVERIFY(m_sim->waitForPeer(5s));
        QVERIFY(m_sim->sendRaw(RadioFrame(0x05, 0x30000000, 0x00123456, 0x30)));
        QVERIFY(m_sim->sendRaw(RadioFrame(0x07, 0x08280BFF, 0xFF800001, 0x00)));
        const CLogListModel& log = m_view->LogList().Model();
        // The frames pass through the bridge asynchronously, so the check polls for up to 10000
        // ms. Row 1 is the second frame sent.
        QTRY_COMPARE_WITH_TIMEOUT(log.LineCount(), 2, 10000);
        QCOMPARE(log.ItemText(1, CLogList::COL_DATA), QStringLiteral("0x08280BFF"));
        QCOMPARE(log.ItemText(1, CLogList::COL_ID), QStringLiteral("0xFF800001"));
        m_view->Disconnect();
        QVERIFY(!m_view->IsConnected());
        // A successful connection and disconnection shows no message at all.
        QVERIFY(m_messages->Messages().empty());
    }

    void anUnreachableServerShowsTheSystemsText() {
        // A local port that nothing listens on, so connecting to it is refused.
        const testutil::ClosedTcpPort closed;
        QVERIFY(closed.Port() != 0);
        const QString port = QStringLiteral("tcp://127.0.0.1:%1").arg(closed.Port());
        m_view->PreselectPort(port);
        QVERIFY(!m_view->Connect());
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        const SMessage& shown = m_messages->Messages()[0].message;
        QCOMPARE(shown.caption, std::string("CRITICAL ERROR MODUL SERIAL"));
        QCOMPARE(QString::fromStdString(shown.text),
                 QStringLiteral("Connection refused\n\nPort: ") + port);
        QVERIFY(!m_view->IsConnected());
    }
};

QTEST_MAIN(NetworkMonitorViewTest)
#include "NetworkMonitorViewTest.moc"
