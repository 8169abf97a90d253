// The real corvane program, headless, connected to the module simulator on a
// pseudo-terminal: ending it with SIGTERM or SIGINT (a desktop logging out, Ctrl-C in its
// terminal, kill) must close it the way its window's close command does.

#include "support/PseudoTerminal.h"

#include "modulesim/ModuleSimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ProgramSignalTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<QProcess> m_program;

    // The program's only log file in its work folder; empty while there is none.
    QString LogFilePath() const {
        const QStringList logs =
            QDir(m_dir->path()).entryList({QStringLiteral("CorvaneLog*.txt")}, QDir::Files);
        return logs.size() == 1 ? m_dir->filePath(logs.front()) : QString();
    }

    QByteArray Output() const { return m_program ? m_program->readAll() : QByteArray(); }

    // Starts corvane in the work folder, headless, connecting to `port` at once.
    void Start(const QString& port) {
        m_program = std::make_unique<QProcess>();
        m_program->setProcessChannelMode(QProcess::MergedChannels);
        // The work folder holds the settings and, with no log folder set, the log file.
        m_program->setWorkingDirectory(m_dir->path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_program->setProcessEnvironment(env);
        m_program->start(QStringLiteral(CORVANE_PROGRAM),
                         {QStringLiteral("--no-splash"), QStringLiteral("--no-update-check"),
                          QStringLiteral("--port"), port, QStringLiteral("--connect")});
        QVERIFY2(m_program->waitForStarted(30000), qPrintable(m_program->errorString()));
    }

    // Sends the signals and waits for the program's end, which must be a normal one.
    void EndWith(const std::vector<int>& sent) {
        for (int signalNumber : sent) {
            QCOMPARE(::kill(static_cast<pid_t>(m_program->processId()), signalNumber), 0);
            QTest::qWait(5);
        }
        const bool ended = m_program->waitForFinished(60000);
        const QByteArray output = Output();
        QVERIFY2(ended, output.constData());
        QVERIFY2(m_program->exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(m_program->exitCode() == 0, output.constData());
    }

    QByteArray SavedSettings() const {
        return ReadAll(m_dir->filePath(QStringLiteral("Corvane.ini")));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A text log file; every other setting at its default.
        QFile ini(m_dir->filePath(QStringLiteral("Corvane.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[CorvaneView]\nm_bFileExcel=0\n");
        ini.close();
    }

    void cleanup() {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->kill();
            m_program->waitForFinished(10000);
        }
        m_program.reset();
        m_sim.reset();
        m_dir.reset();
    }

    void aTerminationSignalClosesLikeTheWindow_data() {
        QTest::addColumn<std::vector<int>>("sent");
        QTest::newRow("SIGTERM") << std::vector<int>{SIGTERM};
        QTest::newRow("SIGINT") << std::vector<int>{SIGINT};
        // The second one arrives while the first is being handled or the program closes.
        QTest::newRow("SIGTERM, then SIGINT") << std::vector<int>{SIGTERM, SIGINT};
        QTest::newRow("SIGINT three times") << std::vector<int>{SIGINT, SIGINT, SIGINT};
    }

    void aTerminationSignalClosesLikeTheWindow() {
        QFETCH(std::vector<int>, sent);
        modulesim::SimulatorOptions options; // no senders: the test sends every frame
        options.connectSettle = 0ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        QVERIFY2(m_sim->start(&error), error.c_str());
        Start(QString::fromStdString(m_sim->portPath()));
        QVERIFY2(m_sim->waitForPeer(60s), Output().constData());

        QVERIFY(m_sim->sendRaw(RadioFrame(0x07, 0x08280B80, 0x00ABC001, 0x00)));
        QVERIFY(m_sim->sendRaw(RadioFrame(0x05, 0x30000000, 0x00ABC002, 0x30)));
        // Both telegrams are in the log file: the program runs and receives.
        QTRY_VERIFY2_WITH_TIMEOUT(!LogFilePath().isEmpty() &&
                                      ReadAll(LogFilePath()).contains("ABC002"),
                                  Output().constData(), 30000);

        EndWith(sent);

        // The disconnect footer, then the statistics summary that ends the file.
        const QByteArray log = ReadAll(LogFilePath());
        const qsizetype footer = log.indexOf("Receiver Type           : Transceiver/Receiver\n");
        QVERIFY2(footer >= 0, log.constData());
        QVERIFY(log.indexOf("Com port                : " +
                            QByteArray::fromStdString(m_sim->portPath())) > footer);
        const qsizetype summary = log.indexOf("SUMMARY STATISTICAL RESULT");
        QVERIFY2(summary > footer, log.constData());
        QVERIFY(log.indexOf("ABC001", summary) > summary);
        QVERIFY(log.indexOf("ABC002", summary) > summary);
        QCOMPARE(log.count("SUMMARY STATISTICAL RESULT"), 1);
        QCOMPARE(log.count("Receiver Type"), 1);

        // The settings of this run were saved (the port was not in the file before).
        const QByteArray ini = SavedSettings();
        QVERIFY2(ini.contains("m_sComPortNum=" + QByteArray::fromStdString(m_sim->portPath())),
                 ini.constData());
    }

    void aTerminationSignalEndsTheProgramWhileAMessageBoxWaits() {
        // Connecting to a port that does not exist: the log file is made, then the program
        // waits in its error message box for a user who has gone.
        const QString port = m_dir->filePath(QStringLiteral("no-such-port"));
        Start(port);
        QTRY_VERIFY2_WITH_TIMEOUT(!LogFilePath().isEmpty(), Output().constData(), 30000);
        QTest::qWait(300);
        QCOMPARE(m_program->state(), QProcess::Running);

        EndWith({SIGTERM});

        // The connect failed, so the run received nothing: the file made for it is removed
        // (no file holding only a header is left), and its settings were saved.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("CorvaneLog*")}, QDir::Files),
                 QStringList());
        QVERIFY2(SavedSettings().contains("m_sComPortNum=" + port.toUtf8()),
                 SavedSettings().constData());
    }
};

QTEST_GUILESS_MAIN(ProgramSignalTest)
#include "ProgramSignalTest.moc"
