// The headless logger and the monitor window write the same log file: both are fed the same
// replay by the module simulator through the same symbolic link, and their files must agree
// byte for byte once the times that depend on the moment of the run are masked.

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulesim/ModuleSimulator.h"
#include "monitor/ui/CorvaneView.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// Every kind of line: a teach-in and data telegrams, a repeated telegram, a wrong
// checksum, a frame cut off (then silence beyond the read timeout) and a command answer.
const char* const kReplay = R"(0    A5 5A 0B 07 08 28 0B 80 00 A1 B0 02 00 20
100  A5 5A 0B 07 00 00 79 08 00 A1 B0 02 00 E6
150  A5 5A 0B 05 30 00 00 00 00 A1 B0 01 30 C2
30   A5 5A 0B 05 30 00 00 00 00 A1 B0 01 31 C3
120  A5 5A 0B 05 20 00 00 00 00 A1 B0 01 30 B2
100  A5 5A 0B 05 F0 00 00 00 00 10 03 6A 20 9D
100  A5 5A 0B 06 08 00 00 00 00 A1 B0 03 00 6E
100  A5 5A 0B 06 08 00 00
1800 A5 5A 0B 06 08 00 00 00 00 A1 B0 03 00 6D
100  A5 5A 8B 58 00 00 00 00 00 00 00 00 00 58
100  A5 5A 0B 05 C0 00 00 00 00 10 03 6A 20 6D
)";

std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log file with what depends on the moment of the run masked: the time stamp in the
// file name, dates, clock times with their milliseconds, and the measured time differences
// (decimal numbers), which follow the scheduling of the run to the millisecond.
QString Masked(const std::string& file) {
    QString text = QString::fromStdString(file);
    const std::pair<const char*, const char*> rules[] = {
        {R"(\d{4}\.\d\d\.\d\d-\d\d\.\d\d\.\d\d)", "STAMP"},
        {R"(\d{1,2}:\d{1,2}:\d{1,2}(?:[.,]\d{3})?)", "TIME"},
        {R"(\d{2,4}\.\d\d\.\d{2,4})", "DATE"},
        {R"(TIME\s*([|;])\s*\d+)", "TIME\\1MS"},
        {R"(\d+\.\d+)", "N.N"},
    };
    for (const auto& [pattern, replacement] : rules)
        text.replace(QRegularExpression(QString::fromLatin1(pattern)),
                     QString::fromLatin1(replacement));
    return text;
}

} // namespace

class LoggerWindowLogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString Path(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    std::unique_ptr<modulesim::ModuleSimulator> StartSimulator() {
        modulesim::SimulatorOptions options;
        options.mode = modulesim::ModuleMode::Replay;
        options.replayFile = Path("replay.txt").toStdString();
        options.symlinkPath = Path("module").toStdString();
        auto sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        if (!sim->start(&error)) {
            qWarning("%s", error.c_str());
            return nullptr;
        }
        return sim;
    }

    // The settings both programs read; each gets its own log folder.
    void WriteSettings(bool csv) {
        std::ofstream ini(Path("Corvane.ini").toStdString());
        ini << "[CorvaneView]\nm_bFileExcel=" << (csv ? 1 : 0)
            << "\nm_sLogFilePath=" << Path("window").toStdString()
            << "/\n[ModulCom]\nm_sComPortNum=" << Path("module").toStdString() << "\n";
    }

    static QString OnlyFile(const QString& folder) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        return files.size() == 1 ? folder + QLatin1Char('/') + files.front() : QString();
    }

    // True once the log file in `folder` holds the replay's last telegram: its sender
    // (10036A in the ID column) is heard twice, the second time last. Before the end of the run the
    // file holds telegram lines only (the statistics come at the end).
    static bool LastTelegramLogged(const QString& folder) {
        const QString file = OnlyFile(folder);
        if (file.isEmpty())
            return false;
        const std::string text = ReadFile(file);
        int heard = 0;
        for (auto at = text.find("10036A"); at != std::string::npos;
             at = text.find("10036A", at + 1))
            ++heard;
        return heard >= 2;
    }

    QString RunWindow() {
        auto sim = StartSimulator();
        if (!sim)
            return {};
        CSettingsStore settings(Path("Corvane.ini").toStdString(), m_dir->path().toStdString());
        settings.LoadAll();
        CLinkwell link;
        link.InitDevice("Serial");
        CScriptedMessageService messages;
        {
            CCorvaneView view(link, settings, messages);
            view.PreselectPort(Path("module"));
            if (!view.Connect())
                return {};
            if (!QTest::qWaitFor([&] { return sim->replayFinished(); }, 20000))
                return {};
            // The last frame through the reader, the engine and into the file.
            if (!QTest::qWaitFor([&] { return LastTelegramLogged(Path("window")); }, 20000))
                return {};
            view.Disconnect();
            view.Shutdown();
        }
        return OnlyFile(Path("window"));
    }

    QString RunLogger() {
        auto sim = StartSimulator();
        if (!sim)
            return {};
        QProcess logger;
        logger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        logger.setWorkingDirectory(m_dir->path());
        logger.start(QStringLiteral(CORVANE_LOGGER),
                     {QStringLiteral("--settings"), Path("Corvane.ini"),
                      QStringLiteral("--log-dir"), Path("logger"), QStringLiteral("--quiet")});
        if (!logger.waitForStarted(5000))
            return {};
        const bool finished =
            QTest::qWaitFor([&] { return sim->replayFinished(); }, 20000) &&
            QTest::qWaitFor([&] { return LastTelegramLogged(Path("logger")); }, 20000);
        logger.terminate(); // SIGTERM: the logger ends as the window's Disconnect does
        if (!finished || !logger.waitForFinished(10000) ||
            logger.exitStatus() != QProcess::NormalExit || logger.exitCode() != 0)
            return {};
        return OnlyFile(Path("logger"));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("window")));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("logger")));
        std::ofstream(Path("replay.txt").toStdString()) << kReplay;
    }

    void sameLogFileAsTheWindow_data() {
        QTest::addColumn<bool>("csv");
        QTest::newRow("text table") << false;
        QTest::newRow("CSV") << true;
    }

    void sameLogFileAsTheWindow() {
        QFETCH(bool, csv);
        WriteSettings(csv);
        const QString windowFile = RunWindow();
        QVERIFY2(!windowFile.isEmpty(), "the window wrote no log file");
        const QString loggerFile = RunLogger();
        QVERIFY2(!loggerFile.isEmpty(), "the logger wrote no log file or failed");
        QVERIFY(windowFile.endsWith(csv ? QStringLiteral(".csv") : QStringLiteral(".txt")));
        QCOMPARE(QFileInfo(loggerFile).suffix(), QFileInfo(windowFile).suffix());

        const std::string window = ReadFile(windowFile);
        const std::string logger = ReadFile(loggerFile);
        // Not vacuous: every good telegram, the checksum error and the footer are there.
        QVERIFY(window.find("A1B003") != std::string::npos);
        QVERIFY(window.find("Receiver") != std::string::npos);
        QVERIFY(window.find("SUMMARY") != std::string::npos);
        // The folder differs by design; make it the same before comparing.
        QString maskedLogger = Masked(logger);
        maskedLogger.replace(Path("logger"), Path("window"));
        const QString maskedWindow = Masked(window);
        if (maskedLogger != maskedWindow) {
            const QStringList a = maskedWindow.split(QLatin1Char('\n'));
            const QStringList b = maskedLogger.split(QLatin1Char('\n'));
            for (int i = 0; i < std::max(a.size(), b.size()); ++i)
                if (a.value(i) != b.value(i))
                    QFAIL(qPrintable(QStringLiteral("line %1 differs:\nwindow: %2\nlogger: %3")
                                         .arg(i + 1)
                                         .arg(a.value(i), b.value(i))));
        }
        QCOMPARE(maskedLogger, maskedWindow);
    }
};

QTEST_MAIN(LoggerWindowLogTest)
#include "LoggerWindowLogTest.moc"
