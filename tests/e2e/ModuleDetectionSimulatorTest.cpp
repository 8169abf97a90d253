// Module detection end to end: two module simulators on pseudo-terminals (a transceiver that
// answers commands and a receiver that passes on radio telegrams, reached through its
// symbolic link) and one silent pseudo-terminal, probed by the monitor form headless.

#include "support/FakePortSources.h"
#include "support/PseudoTerminal.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulesim/ModuleSimulator.h"
#include "monitor/ModuleDetector.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/PleaseWaitWindow.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

class ModuleDetectionSimulatorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<modulesim::ModuleSimulator> m_transceiver;
    std::unique_ptr<modulesim::ModuleSimulator> m_receiver;
    std::unique_ptr<CPseudoTerminal> m_silent;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    CFakePortSources m_ports;
    std::unique_ptr<CCorvaneView> m_view;
    std::string m_receiverLink;

    QComboBox& Combo() const {
        return *qobject_cast<QComboBox*>(m_view->Control(CCorvaneView::IDC_PORT));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>(m_dir->filePath("Corvane.ini").toStdString(),
                                                      m_dir->path().toStdString());
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        std::string error;

        modulesim::SimulatorOptions tx;
        tx.connectSettle = 0ms;
        m_transceiver = std::make_unique<modulesim::ModuleSimulator>(tx);
        QVERIFY2(m_transceiver->start(&error), error.c_str());

        // The receiver answers no commands; a pushbutton pressed every 200 ms stands for the
        // user who sends telegrams during the wait.
        modulesim::SimulatorOptions rx;
        rx.mode = modulesim::ModuleMode::ReceiverWithSubtelegrams;
        rx.senders.push_back({modulesim::SenderKind::Pushbutton, 0x00123456, 200, 0});
        m_receiverLink = m_dir->filePath("receiver").toStdString();
        rx.symlinkPath = m_receiverLink;
        m_receiver = std::make_unique<modulesim::ModuleSimulator>(rx);
        QVERIFY2(m_receiver->start(&error), error.c_str());

        m_silent = std::make_unique<CPseudoTerminal>();
        QVERIFY(m_silent->IsOpen());

        m_link = std::make_unique<CLinkwell>();
        QVERIFY(m_link->InitDevice("Serial"));
        m_messages = std::make_unique<CScriptedMessageService>();
        m_ports.m_ports = {m_silent->SlavePath(), m_transceiver->portPath(), m_receiverLink};
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetPortSources(&m_ports);
    }

    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_receiver.reset();
        m_transceiver.reset();
        m_silent.reset();
    }

    void detectionNamesEachModuleAndSelectsTheFirstFound() {
        const std::string tx = m_transceiver->portPath();
        Combo().setCurrentIndex(2);

        // What the please-wait window shows, with the number of timer ticks so far: the
        // ticks go on while a port is probed, so the window goes on being painted.
        struct SShown {
            QString text;
            int ticks;
        };
        std::vector<SShown> shown;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
        ticker.start();
        const QObject scope;
        connect(&m_view->PleaseWait(), &CPleaseWaitWindow::TextShown, &scope,
                [&](const QString& text) {
                    shown.push_back({text, ticks});
                });

        QElapsedTimer elapsed;
        elapsed.start();
        auto* detect = qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_DETECT));
        QVERIFY(detect->isEnabled());
        detect->click();
        const qint64 took = elapsed.elapsed();
        ticker.stop();

        const QString silent = QString::fromStdString(m_silent->SlavePath());
        const QString transceiver = QString::fromStdString(tx);
        const QString receiver = QString::fromStdString(m_receiverLink);
        const QString summary = QStringLiteral("Transcievers found: 1\nReceivers found: 1\n"
                                               "Selecting module: ") +
                                transceiver + QStringLiteral("\n");
        const QStringList expected{
            QStringLiteral("Port %1 opened, please send telegrams\n Waiting for telegrams ...")
                .arg(silent),
            QStringLiteral("No module detected\nOn port %1").arg(silent),
            QStringLiteral("Port %1 opened, please send telegrams\n Waiting for telegrams ...")
                .arg(transceiver),
            QStringLiteral("Transceiver\nOn port %1").arg(transceiver),
            QStringLiteral("Port %1 opened, please send telegrams\n Waiting for telegrams ...")
                .arg(receiver),
            QStringLiteral("Receiver\nOn port %1").arg(receiver),
            summary,
        };
        QStringList texts;
        for (const SShown& s : shown)
            texts << s.text;
        QCOMPARE(texts, expected);
        // The silent port is waited on for the read timeout, with the screen alive.
        QVERIFY2(shown[1].ticks - shown[0].ticks >= 10,
                 qPrintable(QString::number(shown[1].ticks - shown[0].ticks)));
        // The result stays for three seconds, then the window goes.
        QVERIFY(took >= qint64(monitor::CModuleDetector::READ_TIMEOUT_MS) + 3000);
        QVERIFY(ticks - shown.back().ticks >= 50);
        QVERIFY(m_view->PleaseWait().isHidden());

        QCOMPARE(Combo().count(), 3);
        QCOMPARE(Combo().itemText(0), silent);
        QCOMPARE(Combo().itemText(1), transceiver + QStringLiteral(" - Transceiver"));
        QCOMPARE(Combo().itemText(2), receiver + QStringLiteral(" - Receiver"));
        QCOMPARE(Combo().currentIndex(), 1);
        QCOMPARE(m_settings->m_sComPortNum, tx + " - Transceiver");

        // The probe reached the transceiver and was not shown in the log.
        const TelegramStructure::BasicTelegram probe = monitor::CModuleDetector::ProbeTelegram();
        const std::vector<BYTE> probeBytes(probe.m_serialTelegram, probe.m_serialTelegram + 16);
        bool probed = false;
        for (const auto& frame : m_transceiver->receivedFrames())
            probed = probed || frame.bytes == probeBytes;
        QVERIFY(probed);
        QCOMPARE(m_view->LogList().Model().LineCount(), 0);
        QVERIFY(m_messages->Messages().empty());

        // The selection connects to the bare port; a refresh keeps the words.
        QVERIFY(m_view->Connect());
        QVERIFY(m_messages->Messages().empty());
        m_view->Disconnect();
        m_view->RefreshPorts();
        QCOMPARE(Combo().itemText(1), transceiver + QStringLiteral(" - Transceiver"));
        QCOMPARE(Combo().currentIndex(), 1);
    }

    void withoutModulesTheRememberedSelectionStays() {
        m_ports.m_ports = {m_silent->SlavePath()};
        m_view->RefreshPorts();
        Combo().setCurrentIndex(0);
        // The window tells for the whole run that detection runs (the main window holds the
        // sending dialogs meanwhile).
        std::vector<bool> running;
        const QObject scope;
        connect(m_view.get(), &CCorvaneView::DetectionRunning, &scope,
                [&running](bool on) { running.push_back(on); });
        std::vector<bool> whileShown;
        connect(&m_view->PleaseWait(), &CPleaseWaitWindow::TextShown, &scope,
                [&](const QString&) { whileShown.push_back(running == std::vector<bool>{true}); });
        m_view->DetectModules();
        QCOMPARE(running, (std::vector<bool>{true, false}));
        QCOMPARE(whileShown, (std::vector<bool>{true, true, true}));
        QCOMPARE(m_view->PleaseWait().Text(),
                 QStringLiteral("Transcievers found: 0\nReceivers found: 0\n"));
        QCOMPARE(Combo().currentIndex(), 0);
        QCOMPARE(Combo().itemText(0), QString::fromStdString(m_silent->SlavePath()));
    }
};

QTEST_MAIN(ModuleDetectionSimulatorTest)
#include "ModuleDetectionSimulatorTest.moc"
