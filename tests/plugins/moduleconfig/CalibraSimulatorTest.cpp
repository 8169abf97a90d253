// Calibra as users run it: loaded by the program's plug-in host from the program's folder,
// talking to the module simulator in sensor-module mode through a pseudo-terminal.

#include "ProgramWithPlugins.h"

#include "modulesim/ModuleSimulator.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Each test gets a fresh setup from init and cleanup: two temporary folders (one holding only a
// link to the plug-in), a module simulator on a pseudo-terminal, and a program with the plug-in
// activated and connected to that simulator.
class CalibraSimulatorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pluginFolder;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<plugintest::ProgramWithPlugins> m_program;
    // The plug-in's own message boxes, as "caption|text", answered with OK as they open.
    QStringList m_boxes;
    // Because the plug-in's boxes are modal, they run their own event loop; this timer still fires
    // inside it, finds the active box and accepts it.
    QTimer m_boxWatcher;

    // Valid only between init and cleanup, while m_program exists.
    CCorvaneView& View() const { return m_program->View(); }

    // Every top-level window of the plug-in (there should be one).
    static QList<QWidget*> PluginWindows() {
        QList<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Plugin SNV72"))
                windows.append(w);
        return windows;
    }
    // Yields null unless exactly one window has the plug-in's title, so finding none or two fails
    // here instead of acting on the wrong window.
    QWidget* Window() const {
        const QList<QWidget*> windows = PluginWindows();
        return windows.size() == 1 ? windows.front() : nullptr;
    }
    template <class T> T* Child(const char* name) const {
        return Window() ? Window()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // The sliders are named thresholdSlider0 to thresholdSlider2. Slider and Click expect the
    // window and the child to exist.
    QSlider* Slider(int n) const {
        return Window()->findChild<QSlider*>(QStringLiteral("thresholdSlider%1").arg(n));
    }
    void Click(const char* button) { Child<QPushButton>(button)->click(); }

    // Triggers the frame's action 40000; the tests rely on it opening, or showing again, the
    // plug-in window.
    void RunPlugin() { m_program->Frame().Action(40000)->trigger(); }

private slots:
    void init() {
        // The watcher is connected in every init and disconnected in every cleanup, so the lambda
        // never runs twice per tick.
        m_boxes.clear();
        // Answers the plug-in's boxes (modal, opened while it handles an answer).
        m_boxWatcher.setInterval(20);
        connect(&m_boxWatcher, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->accept();
            }
        });
        m_boxWatcher.start();

        m_pluginFolder = std::make_unique<QTemporaryDir>();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pluginFolder->isValid() && m_folder->isValid());
        // A link, not a copy, puts the built plug-in under the name calibra.so in a folder of its
        // own.
        QVERIFY(QFile::link(QStringLiteral(CALIBRA_PLUGIN),
                            m_pluginFolder->filePath(QStringLiteral("calibra.so"))));

        modulesim::SimulatorOptions options;
        options.mode = modulesim::ModuleMode::SensorModule;
        options.connectSettle = 0ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        // On failure, start fills error, which QVERIFY2 shows.
        QVERIFY2(m_sim->start(&error), error.c_str());

        m_program = std::make_unique<plugintest::ProgramWithPlugins>(
            m_folder->path().toStdString(), m_pluginFolder->path().toStdString());
        QVERIFY(m_program->SerialReady());

        CPluginManager& plugins = m_program->Plugins();
        // The order matters: discover, activate Calibra, preselect the simulator's port, connect,
        // and then wait up to 10 s for the simulator to see its peer before any test sends.
        plugins.Discover();
        QVERIFY(plugins.ActivateByName("Calibra"));
        View().PreselectPort(QString::fromStdString(m_sim->portPath()));
        QVERIFY(View().Connect());
        QVERIFY(m_sim->waitForPeer(10s));
    }

    void cleanup() {
        // init may have failed before creating the program, so Disconnect is called only when it
        // exists. The program is then released before the simulator and folders it uses.
        if (m_program)
            View().Disconnect();
        m_boxWatcher.stop();
        m_boxWatcher.disconnect(this);
        m_program.reset();
        m_sim.reset();
        m_pluginFolder.reset();
        m_folder.reset();
    }

    void reportsItsVersionRecord() {
        const CPluginEntry* entry = m_program->Plugins().FindByName("Calibra");
        QVERIFY(entry);
        // These are the plug-in's own version record as read when it was discovered.
        QCOMPARE(entry->m_sVersion, std::string("2.2.0.0"));
        QCOMPARE(entry->m_sCreated, std::string("Mar  3 2009 11:12:26"));
        QCOMPARE(entry->m_sDescription, std::string("PAv1.0 Corvane SNV72 configuration plugin"));
    }

    void readFillsVersionIdentityAndThresholds() {
        RunPlugin();
        QVERIFY(Window() && Window()->isVisible());
        Click("readButton");
        // The wait polls for up to 10 s on the last threshold field; the remaining fields are then
        // checked at once. Thresholds 0x10, 0x20 and 0x30 appear as slider values, as hex "20" and
        // as decimal "48".
        QTRY_COMPARE_WITH_TIMEOUT(Child<QLineEdit>("thresholdDecimal2")->text(),
                                  QStringLiteral("48"), 10000);
        QCOMPARE(Child<QLineEdit>("firmwareVersion")->text(), QStringLiteral("2.0.A.1"));
        QCOMPARE(Child<QLineEdit>("chipId")->text(), QStringLiteral("1020304"));
        QCOMPARE(Child<QLineEdit>("manufacturerCode")->text(), QStringLiteral("b"));
        QCOMPARE(Slider(0)->value(), 0x10);
        QCOMPARE(Slider(1)->value(), 0x20);
        QCOMPARE(Slider(2)->value(), 0x30);
        QCOMPARE(Child<QLineEdit>("thresholdHex1")->text(), QStringLiteral("20"));
        // A clean read opens no box and leaves no program message.
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(m_program->Messages().Messages().empty());
    }

    void writtenThresholdsAreReadBack() {
        RunPlugin();
        Slider(0)->setValue(5);
        Slider(1)->setValue(100);
        Slider(2)->setValue(200);
        Click("writeThresholdsButton");
        QTRY_COMPARE_WITH_TIMEOUT(
            m_boxes,
            QStringList{QStringLiteral("Write confirmation|Parameters succesfully downloaded "
                                       "to module!")},
            10000);
        // Zeroing the sliders first proves the read brings the values back from the module, which
        // the simulator's state confirms.
        for (int n = 0; n < 3; ++n)
            Slider(n)->setValue(0);
        Click("readButton");
        QTRY_COMPARE_WITH_TIMEOUT(Slider(2)->value(), 200, 10000);
        QCOMPARE(Slider(0)->value(), 5);
        QCOMPARE(Slider(1)->value(), 100);
        QCOMPARE(Child<QLineEdit>("thresholdDecimal1")->text(), QStringLiteral("100"));
        QCOMPARE(m_sim->sensorModuleState().thresholds, (std::array<BYTE, 3>{5, 100, 200}));
    }

    void refusedWriteShowsWriteFailed() {
        RunPlugin();
        // Wider than the module's 11-bit codes: refused.
        Child<QLineEdit>("manufacturerCode")->setText(QStringLiteral("800"));
        Click("writeManufacturerCodeButton");
        QTRY_COMPARE_WITH_TIMEOUT(
            m_boxes, QStringList{QStringLiteral("ERROR: Write|Parameter write failed!")}, 10000);
        QCOMPARE(m_sim->sensorModuleState().manufacturerCode, DWORD{0x00B});

        Child<QLineEdit>("manufacturerCode")->setText(QStringLiteral("7FF"));
        Click("writeManufacturerCodeButton");
        // The second box is the one that follows the accepted write of 0x7FF.
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, 10000);
        QCOMPARE(m_sim->sensorModuleState().manufacturerCode, DWORD{0x7FF});
    }

    void secondRunShowsTheSameWindow() {
        RunPlugin();
        // Closing hides the window rather than destroying it: the second run shows the same
        // window, with the slider still at 42.
        QWidget* first = Window();
        QVERIFY(first);
        Slider(0)->setValue(42);
        Click("closeButton");
        QVERIFY(!first->isVisible());
        RunPlugin();
        QCOMPARE(PluginWindows().size(), 1);
        QCOMPARE(Window(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(Slider(0)->value(), 42);
    }

    void sendFailureIsReported() {
        RunPlugin();
        // Disconnecting before the read makes the send fail, which must show exactly one critical
        // box.
        View().Disconnect();
        Click("readButton");
        QTRY_COMPARE_WITH_TIMEOUT(
            m_boxes,
            QStringList{QStringLiteral("CRITICAL ERROR MODUL SERIAL|Failed to send telegram! "
                                       "Check wether Corvane is conected and wether the correct "
                                       "COM port is selected!")},
            10000);
    }
};

QTEST_MAIN(CalibraSimulatorTest)
#include "CalibraSimulatorTest.moc"
