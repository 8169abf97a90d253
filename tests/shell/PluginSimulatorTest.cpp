// Plug-ins in the monitor's receive pipeline, against the module simulator: a plug-in's log
// column is filled on every received line, and a plug-in that was found but not activated
// still gets every telegram. On a port relaying several receivers, plug-ins that ask for it
// learn which receiver heard each telegram.

#include "pluginhost/PluginTestSupport.h"
#include "pluginhost/ProgramWithPlugins.h"

#include "RelayingFakeDevice.h"
#include "linkwell/PortSchemes.h"
#include "modulesim/FrameBuilder.h"
#include "modulesim/ModuleSimulator.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

class PluginSimulatorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<plugintest::PluginFolder> m_plugins;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<plugintest::ProgramWithPlugins> m_program;

    CCorvaneView& View() const { return m_program->View(); }
    const CLogListModel& Log() const { return View().LogList().Model(); }

private slots:
    void init() {
        plugintest::Records().clear();
        m_plugins = std::make_unique<plugintest::PluginFolder>();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        modulesim::SimulatorOptions options; // no virtual senders: the test decides each frame
        options.connectSettle = 0ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        QVERIFY2(m_sim->start(&error), error.c_str());

        m_program = std::make_unique<plugintest::ProgramWithPlugins>(m_folder->path().toStdString(),
                                                                     m_plugins->Path());
        QVERIFY(m_program->SerialReady());
    }

    void cleanup() {
        m_program.reset();
        m_sim.reset();
        m_plugins.reset();
    }

    void receivedLinesCarryThePlugInsColumnAndEveryPlugInGetsTheTelegrams() {
        m_plugins->AddPlugin("tp_alpha", "alpha.so");
        m_plugins->AddPlugin("tp_columns", "columns.so");
        CPluginManager& plugins = m_program->Plugins();
        plugins.Discover();
        QVERIFY(plugins.ActivateByName("Columns"));
        m_program->Frame().Action(40000)->trigger(); // the plug-in adds its column (and a line)
        QCOMPARE(Log().ColumnTitle(13), QStringLiteral("Probe"));
        QVERIFY(!plugins.FindByName("Alpha")->m_bActive);

        View().PreselectPort(QString::fromStdString(m_sim->portPath()));
        QVERIFY(View().Connect());
        QVERIFY(m_sim->waitForPeer(10s));
        const DWORD ids[] = {0x00123456, 0xFF800001, 0x00ABCDEF};
        for (DWORD id : ids)
            QVERIFY(m_sim->sendRaw(modulesim::buildRadioFrame({0x07, 0x08280B80, id, 0x00})));
        QTRY_COMPARE_WITH_TIMEOUT(Log().LineCount(), 4, 10000);
        View().Disconnect();

        // The plug-in's own line, then one line per telegram with its column filled.
        QCOMPARE(Log().ItemText(0, 1), QStringLiteral("PLUGIN"));
        for (int line = 1; line <= 3; ++line) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%X", static_cast<unsigned>(ids[line - 1]));
            QCOMPARE(Log().ItemText(line, CLogList::COL_NR), QString::number(line + 1));
            QCOMPARE(Log().ItemText(line, CLogList::COL_TYPE), QStringLiteral("RRT"));
            QCOMPARE(Log().ItemText(line, CLogList::COL_ID), QString::fromLatin1(id));
            QCOMPARE(Log().ItemText(line, 13), QStringLiteral("P-%1").arg(line));
            QCOMPARE(Log().ItemText(line, 14), QStringLiteral("0xA5")); // the raw bytes follow
            QCOMPARE(Log().ItemText(line, 15), QStringLiteral("0x5A"));
        }

        // Alpha was found but not activated: it is asked for its columns of each line (the
        // later plug-in's text wins) and then gets the telegram of the line.
        QCOMPARE(
            plugintest::RecordsOf("Alpha:"),
            (std::vector<std::string>{"Alpha:FillLogColumnText", "Alpha:TelReceived:0x123456",
                                      "Alpha:FillLogColumnText", "Alpha:TelReceived:0xFF800001",
                                      "Alpha:FillLogColumnText", "Alpha:TelReceived:0xABCDEF"}));
        QVERIFY(m_program->Messages().Messages().empty());
    }

    void onARelayingPortPlugInsThatAskLearnTheReceiverOfEachTelegram() {
        m_plugins->AddPlugin("tp_alpha", "a-alpha.so"); // architecture 1.0
        m_plugins->AddPlugin("tp_gamma", "b-gamma.so"); // 1.1, TelReceivedFrom
        CPluginManager& plugins = m_program->Plugins();
        plugins.Discover();
        CRelayingFakeDevice* relay = nullptr;
        QVERIFY(linkwell::RegisterPortScheme("relay", [&relay] {
            auto device = std::make_unique<CRelayingFakeDevice>();
            relay = device.get();
            return device;
        }));
        struct Unregister {
            ~Unregister() { linkwell::UnregisterPortScheme("relay"); }
        } unregister;

        View().PreselectPort(QStringLiteral("relay://site"));
        QVERIFY(View().Connect());
        QVERIFY(relay);
        relay->FeedFrom("floor-2", modulesim::buildRadioFrame({0x07, 0x08280B80, 0x00123456, 0}));
        relay->FeedFrom("floor-7",
                        modulesim::buildRadioFrame({0x05, 0x30000000, 0x00ABCDEF, 0x30}));
        QTRY_COMPARE_WITH_TIMEOUT(Log().LineCount(), 2, 10000);
        View().Disconnect();

        QCOMPARE(plugintest::RecordsOf("Gamma:TelReceived"),
                 (std::vector<std::string>{"Gamma:TelReceivedFrom:0x123456:floor-2",
                                           "Gamma:TelReceivedFrom:0xABCDEF:floor-7"}));
        QCOMPARE(
            plugintest::RecordsOf("Alpha:TelReceived"),
            (std::vector<std::string>{"Alpha:TelReceived:0x123456", "Alpha:TelReceived:0xABCDEF"}));
    }
};

QTEST_MAIN(PluginSimulatorTest)
#include "PluginSimulatorTest.moc"
