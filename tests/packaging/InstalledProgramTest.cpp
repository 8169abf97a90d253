// The installed corvane (through its launcher on the PATH), headless, connected to the module
// simulator: it keeps its settings and logs in the user's XDG folders, and a "Corvane.ini"
// in the current directory still wins over them.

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

const QString kLauncher = QStringLiteral(CORVANE_INSTALL_ROOT "/usr/bin/corvane");

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& text) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The only log file in `folder`; empty while there is none.
QString LogFileIn(const QString& folder) {
    const QStringList logs = QDir(folder).entryList({QStringLiteral("CorvaneLog*")}, QDir::Files);
    return logs.size() == 1 ? folder + QLatin1Char('/') + logs.front() : QString();
}

std::vector<BYTE> RadioFrame(BYTE org, DWORD data, DWORD id, BYTE status) {
    std::vector<BYTE> frame{0xA5, 0x5A, 0x0B, org};
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<BYTE>(data >> shift));
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<BYTE>(id >> shift));
    frame.push_back(status);
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(static_cast<BYTE>(sum));
    return frame;
}

} // namespace

class InstalledProgramTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<QProcess> m_program;

    QString Home() const { return m_dir->filePath(QStringLiteral("home")); }
    QString Work() const { return m_dir->filePath(QStringLiteral("work")); }
    QString Port() const { return QString::fromStdString(m_sim->portPath()); }
    QByteArray Output() const { return m_program ? m_program->readAll() : QByteArray(); }

    // Runs the installed program in the work folder with a home of its own (and the XDG
    // variables given), connected to the simulator until one telegram is in the log file
    // in `logFolder`; then ends it as a desktop does, with SIGTERM.
    void RunOnce(const QString& xdgConfigHome, const QString& xdgDataHome,
                 const QString& logFolder) {
        modulesim::SimulatorOptions options; // no senders: the test sends the telegram
        options.connectSettle = 0ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        QVERIFY2(m_sim->start(&error), error.c_str());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), Home());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        if (!xdgConfigHome.isEmpty())
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), xdgConfigHome);
        if (!xdgDataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
        m_program = std::make_unique<QProcess>();
        m_program->setProcessChannelMode(QProcess::MergedChannels);
        m_program->setWorkingDirectory(Work());
        m_program->setProcessEnvironment(env);
        m_program->start(kLauncher,
                         {QStringLiteral("--no-splash"), QStringLiteral("--no-update-check"),
                          QStringLiteral("--port"), Port(), QStringLiteral("--connect")});
        QVERIFY2(m_program->waitForStarted(30000), qPrintable(m_program->errorString()));
        QVERIFY2(m_sim->waitForPeer(60s), Output().constData());
        // The program empties the port's input while it connects, so a telegram that comes
        // in the meantime is gone, as it would be from a real module: send again until one
        // is logged.
        const auto logged = [&] {
            return !LogFileIn(logFolder).isEmpty() &&
                   ReadAll(LogFileIn(logFolder)).contains("ABC001");
        };
        for (int attempt = 0; attempt < 15 && !logged(); ++attempt) {
            QVERIFY(m_sim->sendRaw(RadioFrame(0x07, 0x08280B80, 0x00ABC001, 0x00)));
            QTest::qWait(0);
            for (int waited = 0; waited < 2000 && !logged(); waited += 50)
                QTest::qWait(50);
        }
        QVERIFY2(logged(), Output().constData());

        QCOMPARE(::kill(static_cast<pid_t>(m_program->processId()), SIGTERM), 0);
        const bool ended = m_program->waitForFinished(60000);
        const QByteArray output = Output();
        QVERIFY2(ended, output.constData());
        QVERIFY2(m_program->exitStatus() == QProcess::NormalExit && m_program->exitCode() == 0,
                 output.constData());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(Work()));
        QVERIFY(QDir().mkpath(Home()));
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

    void keepsSettingsAndLogsInTheXdgFolders_data() {
        QTest::addColumn<bool>("xdgVariablesSet");
        QTest::newRow("default folders under the home") << false;
        QTest::newRow("XDG_CONFIG_HOME and XDG_DATA_HOME") << true;
    }

    void keepsSettingsAndLogsInTheXdgFolders() {
        QFETCH(bool, xdgVariablesSet);
        const QString config = xdgVariablesSet ? m_dir->filePath(QStringLiteral("cfg"))
                                               : Home() + QStringLiteral("/.config");
        const QString data = xdgVariablesSet ? m_dir->filePath(QStringLiteral("dat"))
                                             : Home() + QStringLiteral("/.local/share");
        const QString ini = config + QStringLiteral("/corvane/Corvane.ini");
        // Read from there: this setting makes a text log file instead of a CSV one.
        Write(ini, "[CorvaneView]\nm_bFileExcel=0\n");
        const QString logFolder = data + QStringLiteral("/corvane/Log");

        RunOnce(xdgVariablesSet ? config : QString(), xdgVariablesSet ? data : QString(),
                logFolder);
        if (QTest::currentTestFailed())
            return;

        QVERIFY2(LogFileIn(logFolder).endsWith(QStringLiteral(".txt")), qPrintable(logFolder));
        // Written there: the port of this run and the log folder.
        const QByteArray saved = ReadAll(ini);
        QVERIFY2(saved.contains("m_sComPortNum=" + Port().toUtf8()), saved.constData());
        QVERIFY2(saved.contains("m_sLogFilePath=" + logFolder.toUtf8()), saved.constData());
        QVERIFY2(saved.contains("m_bFileExcel=0"), saved.constData());
        // Nothing in the folder the program was started in.
        QCOMPARE(QDir(Work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void aSettingsFileInTheCurrentDirectoryWins() {
        const QString portableIni = Work() + QStringLiteral("/Corvane.ini");
        Write(portableIni, "[CorvaneView]\nm_bFileExcel=0\n");
        const QString userIni = Home() + QStringLiteral("/.config/corvane/Corvane.ini");
        const QByteArray userSettings = "[ModulCom]\nm_sComPortNum=/dev/ttyUSB7\n";
        Write(userIni, userSettings);

        // Without a log folder of its own, the log file lands in the current directory.
        RunOnce(QString(), QString(), Work());
        if (QTest::currentTestFailed())
            return;

        QVERIFY(LogFileIn(Work()).endsWith(QStringLiteral(".txt")));
        const QByteArray saved = ReadAll(portableIni);
        QVERIFY2(saved.contains("m_sComPortNum=" + Port().toUtf8()), saved.constData());
        QCOMPARE(ReadAll(userIni), userSettings);
        QVERIFY(!QDir(Home() + QStringLiteral("/.local/share/corvane")).exists());
    }
};

QTEST_GUILESS_MAIN(InstalledProgramTest)
#include "InstalledProgramTest.moc"
