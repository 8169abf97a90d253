// The monitor window across a module that goes away: the simulator ends while the window
// receives and starts again on the same symbolic link. The window reopens the port, shows
// the state in its status bar and writes the gap into the list and the log file.

#include "support/PseudoTerminal.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulesim/ModuleSimulator.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;

// Each test builds its own folder, settings, serial link, status bar and view through OpenView.
// cleanup destroys the view first, because the view holds the link and the settings by reference
// and the status bar by pointer.
class WindowReconnectTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    std::unique_ptr<CCorvaneView> m_view;

    // The symbolic link lives in the test folder, so OpenView must run first. Both simulator runs
    // in a test use this same path, which is what lets the view reopen the port under the name it
    // was given.
    std::string Link() const { return m_dir->filePath(QStringLiteral("module")).toStdString(); }

    // Returns null when start fails; the error text is dropped, so the caller sees only the failed
    // QVERIFY.
    std::unique_ptr<modulesim::ModuleSimulator> StartSimulator() {
        modulesim::SimulatorOptions options;
        options.connectSettle = 0ms;
        options.symlinkPath = Link();
        auto sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        return sim->start(&error) ? std::move(sim) : nullptr;
    }

    QString PortState() const { return m_statusBar->StatusText(monitor::STATUS_PORT_STATE); }

    // Counts matching cells, not lines: a text found in two columns of one list line adds 2.
    // Columns 0 to COL_NUMSUBTEL+1 are searched.
    int LinesWith(const QString& text) const {
        const CLogListModel& log = m_view->LogList().Model();
        int n = 0;
        for (int line = 0; line < log.LineCount(); ++line)
            for (int column = 0; column < CLogList::COL_NUMSUBTEL + 2; ++column)
                n += log.ItemText(line, column).contains(text) ? 1 : 0;
        return n;
    }

    // reconnect sets m_bAutoReconnect. The settings file and the log path both point into the
    // fresh folder, and the port is preselected as the simulator's link, so that Connect opens it.
    void OpenView(bool reconnect) {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>(m_dir->filePath("Corvane.ini").toStdString(),
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_settings->m_bFileExcel = 0;
        m_settings->m_bAutoReconnect = reconnect ? 1 : 0;
        m_link = std::make_unique<CLinkwell>();
        QVERIFY(m_link->InitDevice("Serial"));
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
        m_view->PreselectPort(QString::fromStdString(Link()));
    }

private slots:
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
    }

    // One frame before the drop and one after must each show once. Exactly one lost marker and one
    // back marker must appear in the list, and the log file must show them in that order.
    void reopensThePortAndMarksTheGap() {
        OpenView(true);
        auto first = StartSimulator();
        QVERIFY(first);
        QVERIFY(m_view->Connect());
        QVERIFY(first->waitForPeer(5s));
        QVERIFY(first->sendRaw(RadioFrame(0x07, 0x08280B80, 0x00AA0001, 0x00)));
        QTRY_COMPARE_WITH_TIMEOUT(LinesWith(QStringLiteral("0xAA0001")), 1, 10000);

        // Destroying the simulator takes its port away while the view is still receiving.
        first.reset(); // the module goes away
        QTRY_VERIFY_WITH_TIMEOUT(PortState().startsWith(QStringLiteral("Port lost ")), 10000);
        QVERIFY(PortState().endsWith(QStringLiteral(", reconnecting")));
        QVERIFY(m_view->IsConnected()); // still receiving, as far as the user is concerned

        auto second = StartSimulator();
        QVERIFY(second);
        QVERIFY(second->waitForPeer(10s));
        QTRY_VERIFY_WITH_TIMEOUT(PortState().startsWith(QStringLiteral("Port back ")), 10000);
        QVERIFY(second->sendRaw(RadioFrame(0x07, 0x08280B80, 0x00BB0002, 0x00)));
        QTRY_COMPARE_WITH_TIMEOUT(LinesWith(QStringLiteral("0xBB0002")), 1, 10000);
        // One cell per marker.
        QCOMPARE(LinesWith(QStringLiteral("****** Port lost at")), 1);
        QCOMPARE(LinesWith(QStringLiteral("****** Port back at")), 1);
        QVERIFY(m_messages->Messages().empty()); // no box for a user who may not be there

        const std::string path = m_view->LogFile().GetFullPath();
        m_view->Disconnect();
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string log = text.str();
        // The file order must be the first frame, then the lost marker, then the back marker, then
        // the second frame.
        const auto lost = log.find("****** Port lost at");
        const auto back = log.find("****** Port back at");
        QVERIFY(lost != std::string::npos && back != std::string::npos);
        QVERIFY(log.find("AA0001") < lost);
        QVERIFY(lost < back);
        QVERIFY(back < log.find("BB0002"));
    }

    // With auto reconnect off, the view never opens the restarted port: within 2.5 s no peer
    // connects, the port-state text stays empty and no marker line is written.
    void withoutTheSettingALostPortStaysLost() {
        OpenView(false);
        auto first = StartSimulator();
        QVERIFY(first);
        QVERIFY(m_view->Connect());
        QVERIFY(first->waitForPeer(5s));
        first.reset();
        auto second = StartSimulator();
        QVERIFY(second);
        QVERIFY(!second->waitForPeer(2500ms));
        QCOMPARE(PortState(), QString());
        QCOMPARE(LinesWith(QStringLiteral("****** Port")), 0);
    }
};

QTEST_MAIN(WindowReconnectTest)
#include "WindowReconnectTest.moc"
