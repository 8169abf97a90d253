// The profile viewer plug-in loaded by the program's plug-in host from the program's folder,
// with the monitor receiving from the module simulator: teach-in learns the simulator's
// temperature sensor, its data telegrams become degrees Celsius, other senders count nowhere.

#include "ProgramWithPlugins.h"

#include "modulesim/ModuleSimulator.h"
#include "modulesim/VirtualSender.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace {

// This is the sensor's sender id. The panel later shows it as lowercase hex without leading zeros,
// so 0x0180A1B2 appears as 180a1b2.
constexpr DWORD SENSOR = 0x0180A1B2;
// This id belongs to the contact, and OTHER + 1 belongs to the pushbutton. Neither is taught in,
// so their telegrams must not reach any counter.
constexpr DWORD OTHER = 0x00ABCDEF;

// Answers the next message box that opens with OK and keeps its caption and text.
class MessageBoxWatcher : public QObject {
public:
    // Polls every 20 ms for a modal message box. The tests read the fields right after click()
    // returns, so the box must be answered while that click is still running. This works because a
    // modal box runs its own event loop, and the timer fires inside it.
    MessageBoxWatcher() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A tick with no modal widget, or with a modal widget that is not a message box,
            // leaves the fields as they are.
            if (!box)
                return;
            m_caption = box->windowTitle();
            m_text = box->text();
            m_icon = box->icon();
            box->done(QMessageBox::Ok);
        });
        m_timer.start(20);
    }
    QString m_caption, m_text;
    // The icon stays NoIcon if no box was seen, which makes the icon comparison fail.
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;

private:
    QTimer m_timer;
};

} // namespace

class ReadoutSimulatorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<plugintest::ProgramWithPlugins> m_program;
    QWidget* m_window = nullptr;

    CCorvaneView& View() const { return m_program->View(); }
    // Controls are found by object name, which is the dialog id written in decimal. A missing id
    // gives nullptr.
    template <typename T> T* Control(int id) const {
        return m_window->findChild<T*>(QString::number(id));
    }
    // Control 6002 carries the whole readout as its accessible description, and the tests read
    // values and counters from that text.
    QString Panel() const { return Control<QWidget>(6002)->accessibleDescription(); }
    // Reads the number after "label: ", so "Data telegrams: 7" gives 7, and a missing row gives
    // -1. The label is escaped so that its characters match literally.
    int Counter(const QString& label) const {
        const QRegularExpression row(QRegularExpression::escape(label) +
                                     QStringLiteral(": (\\d+)"));
        const auto match = row.match(Panel());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

private slots:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // No profile file in the current folder: the one beside the program is used.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder->path().toStdString());
        modulesim::SimulatorOptions options;
        options.senders = {{modulesim::SenderKind::Temperature, SENSOR, 150, 0},
                           {modulesim::SenderKind::Contact, OTHER, 170, 0},
                           {modulesim::SenderKind::Pushbutton, OTHER + 1, 130, 0}};
        // Time to arm teach-in after connecting, before the sensors teach in.
        options.connectSettle = 1500ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        // The simulator reports why it could not start through the error text, which becomes the
        // failure message.
        QVERIFY2(m_sim->start(&error), error.c_str());

        m_program = std::make_unique<plugintest::ProgramWithPlugins>(m_folder->path().toStdString(),
                                                                     PROGRAM_LIBRARY_DIR);
        QVERIFY(m_program->SerialReady());

        CPluginManager& plugins = m_program->Plugins();
        plugins.Discover();
        const CPluginEntry* readout = plugins.FindByName("Readout");
        QVERIFY(readout);
        // Checking the version and description confirms which library was discovered under the
        // name "Readout".
        QCOMPARE(QString::fromStdString(readout->m_sVersion), QStringLiteral("1.0.2.0"));
        QCOMPARE(QString::fromStdString(readout->m_sDescription),
                 QStringLiteral("PAv1.0 Corvane Readout plugin"));
        QVERIFY(plugins.ActivateByName("Readout"));
        // Triggering the plug-in's command opens its window, which is then found among the
        // top-level widgets by title. If several windows share the title, the last one found wins.
        m_program->Frame().Action(readout->m_nCommandId)->trigger();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QStringLiteral("Halvora Equipment Profile View"))
                m_window = widget;
        }
        QVERIFY(m_window);
        QVERIFY(m_window->isVisible());
    }

    // Order matters here. The viewer disconnects while the program still exists, and the program
    // goes before the simulator. The old working folder is restored before the temporary folder is
    // removed.
    void cleanup() {
        if (View().IsConnected())
            View().Disconnect();
        m_program.reset();
        m_sim.reset();
        std::filesystem::current_path(m_previousFolder);
        m_folder.reset();
        m_window = nullptr;
    }

    // The Teach-In button is enabled even without a connection. The refusal comes as a warning box
    // and leaves the button unchecked.
    void teachInWithoutAConnectionIsRefused() {
        MessageBoxWatcher watcher;
        auto* teachIn = Control<QPushButton>(1005);
        QVERIFY(teachIn && teachIn->isEnabled());
        teachIn->click();
        QCOMPARE(watcher.m_text, QStringLiteral("Corvane is not connected. Please Connect first."));
        QCOMPARE(watcher.m_caption, QStringLiteral("Readout"));
        QCOMPARE(watcher.m_icon, QMessageBox::Warning);
        QVERIFY(!teachIn->isChecked());
        QCOMPARE(teachIn->text(), QStringLiteral("Start Teach-In"));
    }

    void teachInLearnsTheSensorAndItsDataBecomeDegrees() {
        View().PreselectPort(QString::fromStdString(m_sim->portPath()));
        QVERIFY(View().Connect());
        // waitForPeer confirms that the simulator saw the viewer open the port.
        QVERIFY(m_sim->waitForPeer(10s));
        auto* teachIn = Control<QPushButton>(1005);
        teachIn->click();
        // While teach-in is armed, the button is checked and reads Stop. Learning a sensor
        // switches it back by itself, as checked below.
        QVERIFY(teachIn->isChecked());
        QCOMPARE(teachIn->text(), QStringLiteral("Stop Teach-In"));

        // The first sensor to teach in is the first in the list of senders.
        QTRY_VERIFY_WITH_TIMEOUT(Panel().startsWith(QStringLiteral("DPF:07-02-05")), 10000);
        QVERIFY2(Panel().startsWith(
                     QStringLiteral("DPF:07-02-05  Halvora Temperature Sensor Range 0 to +40 °C")),
                 qPrintable(Panel()));
        // Control 6009 holds the learnt id in hex, and 1015 holds the function number with its
        // name.
        QCOMPARE(Control<QLineEdit>(6009)->text(), QStringLiteral("180a1b2"));
        QCOMPARE(Control<QLineEdit>(1015)->text(), QStringLiteral("[0x02] Temperature Sensor"));
        QVERIFY(!teachIn->isChecked());
        QCOMPARE(teachIn->text(), QStringLiteral("Start Teach-In"));

        // Waits for five data telegrams. Disconnecting then stops new telegrams from arriving
        // before the panel is read.
        QTRY_VERIFY_WITH_TIMEOUT(Counter(QStringLiteral("Data telegrams")) >= 5, 10000);
        View().Disconnect();
        QTest::qWait(100); // the copies posted by the last telegrams

        // The k-th data telegram shown is the sensor's k-th data frame.
        const QString panel = Panel();
        const int data = Counter(QStringLiteral("Data telegrams"));
        std::vector<double> sent;
        // Rebuilds each of the sensor's emitted frames. Bytes 4 to 7 form the data word, most
        // significant first, and the simulator's own temperatureOf turns that word into degrees.
        // The sensor's teach-in frame is the first entry, so with `data` data telegrams counted,
        // the newest one shown is sent[data].
        for (const auto& frame : m_sim->emittedFrames()) {
            if (frame.senderId != SENSOR)
                continue;
            const DWORD bytes = DWORD{frame.bytes[4]} << 24 | DWORD{frame.bytes[5]} << 16 |
                                DWORD{frame.bytes[6]} << 8 | frame.bytes[7];
            sent.push_back(modulesim::VirtualSender::temperatureOf(
                {TelegramStructure::ORG_4BS, bytes, SENSOR, 0}));
        }
        QVERIFY2(data >= 5 && static_cast<std::size_t>(data) < sent.size(), qPrintable(panel));
        // The panel prints the value with two decimals.
        const QString expected = QStringLiteral("Temperature: Value = %1 °C")
                                     .arg(sent[static_cast<std::size_t>(data)], 0, 'f', 2);
        QVERIFY2(panel.contains(expected), qPrintable(panel + "\nexpected " + expected));
        // Only the sensor's own telegrams count: every one since teach-in is a data telegram.
        QCOMPARE(Counter(QStringLiteral("Telegram count")), data);
        QCOMPARE(Counter(QStringLiteral("Learn telegrams")), 0);
        QVERIFY(panel.contains(QStringLiteral("Telegram type: Data")));
        // All three senders emit frames, so the simulator sent more than twice the counted data
        // telegrams. Together with the equal counts above, this shows that the others' frames went
        // uncounted.
        QVERIFY(m_sim->stats().framesEmitted > static_cast<std::uint64_t>(2 * data));
    }

    void closingHidesAndASecondRunShowsTheSameWindow() {
        auto* chipId = Control<QLineEdit>(1014);
        // Closing only hides the window. A second trigger shows it again, and control 1014 is the
        // same object as before.
        m_window->close();
        QVERIFY(!m_window->isVisible());
        const CPluginEntry* readout = m_program->Plugins().FindByName("Readout");
        m_program->Frame().Action(readout->m_nCommandId)->trigger();
        QVERIFY(m_window->isVisible());
        QCOMPARE(Control<QLineEdit>(1014), chipId);
    }
};

QTEST_MAIN(ReadoutSimulatorTest)
#include "ReadoutSimulatorTest.moc"
