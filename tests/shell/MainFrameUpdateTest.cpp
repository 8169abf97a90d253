// The update check as the main window runs it: at start-up and from "Check for updates...",
// with stand-in checkers and with the real one against a local web server.

#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/UpdateCheck.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogList.h"

#include "FakeDevice.h"
#include "FakeProgram.h"
#include "LocalHttpServer.h"

#include "support/TempDir.h"

#include "linkwell/Linkwell.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using monitor_test::TempDir;
using monitor_test::WriteFile;
using shell_test::FakeCheckerScript;
using shell_test::ProcessRuns;
using shell_test::ReadLines;
using shell_test::WriteScript;
using updater_test::CLocalHttpServer;
using Lines = std::vector<std::string>;

namespace {

// Upper bound on every wait in these tests: for checks to end, for the pid file to appear, and for
// the window to close.
constexpr auto kDeadline = std::chrono::seconds(90);

std::string Description(const std::string& version) {
    return "<?xml version=\"1.0\"?>\n<update>\n  <name>Corvane</name>\n  <version>" + version +
           "</version>\n  <date>13.01.2010</date>\n  <url>https://example.invalid/corvane</url>\n"
           "  <description>Faster log.</description>\n</update>\n";
}

} // namespace

// Each test gets a fresh temp folder, settings, link, message service and main frame from init(),
// so no checker state or log lines carry over between tests.
class MainFrameUpdateTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMainFrame> m_frame;
    // Serves as the program folder, so the checker, its argument files, its pid file and
    // Renewer.ini all live here.
    std::unique_ptr<TempDir> m_dir;

    // The path the frame is expected to use for the checker; a test writes a script or copies the
    // real program here.
    std::string Checker() const { return m_dir->File("renewer"); }

    // The argument lists the stand-in checker received, one per run.
    std::vector<Lines> ArgumentsSeen() const {
        // Collects one list per file whose name begins with "args." (rfind at position 0 is a
        // prefix test). Directory order is unspecified, so callers only compare results with at
        // most one run.
        std::vector<Lines> seen;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir->Path()))
            if (entry.path().filename().string().rfind("args.", 0) == 0)
                seen.push_back(ReadLines(entry.path().string()));
        return seen;
    }

    // The texts of the log list's info lines.
    QStringList InfoLines() const {
        // Only rows whose type column reads "INFO" count; the notice text sits in the product-type
        // column.
        const CLogListModel& model = m_frame->View().LogList().Model();
        QStringList texts;
        for (int line = 0; line < model.LineCount(); ++line)
            if (model.ItemText(line, CLogList::COL_TYPE) == QStringLiteral("INFO"))
                texts << model.ItemText(line, CLogList::COL_PRODTYPE);
        return texts;
    }

    // Waits for every check to end and lets the view handle what they posted.
    bool ChecksEnded() {
        // A false result makes the caller's QVERIFY fail instead of hanging past kDeadline. The
        // two event calls after it deliver what the checks posted, so InfoLines() sees their
        // results.
        if (!m_frame->UpdateCheck().WaitIdle(kDeadline))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    void initTestCase() {
        // The real checker: windows close themselves, nothing between it and the local server.
        qputenv("RENEWER_AUTOCLOSE_MS", "200");
        // Both spellings are set because the variable is read under either name.
        qputenv("no_proxy", "127.0.0.1");
        qputenv("NO_PROXY", "127.0.0.1");
    }

    void init() {
        m_dir = std::make_unique<TempDir>();
        // The settings point at an ini path that does not exist.
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini", "/tmp");
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_messages = std::make_unique<CScriptedMessageService>();
        m_frame = std::make_unique<CMainFrame>(*m_link, *m_settings, *m_messages);
        // Without this, the frame would look for the checker outside the temp folder.
        m_frame->SetProgramFolder(QString::fromStdString(m_dir->Path()));
    }
    void cleanup() {
        // The frame goes first because it was built on references to the link and settings. It
        // also goes before the folder, so a running checker ends before its files are removed.
        m_frame.reset();
        m_link.reset();
        m_dir.reset();
    }

    void theCheckerIsLookedUpInTheProgramFolder() {
        QCOMPARE(m_frame->UpdateCheck().Program(), Checker());
        QVERIFY(m_frame->Action(cmd::CHECK_UPDATES)->isEnabled());
    }

    void theStartUpCheckNotesAnUpdateOnce() {
        // Thousands of lines of output, then "an update exists".
        QVERIFY(WriteScript(Checker(), FakeCheckerScript(1, 3000)));
        // The false argument selects the start-up check, which passes no "-gui" or "-force",
        // unlike the menu check.
        m_frame->StartUpdateCheck(false);
        QVERIFY(ChecksEnded());
        // Despite 3000 output lines, exactly one info line is expected.
        QCOMPARE(InfoLines(), QStringList{QString::fromLatin1(CUpdateCheck::NOTICE_TEXT)});
        QCOMPARE(InfoLines().front(),
                 QStringLiteral("New update available for Corvane! For more information in "
                                "Help->Check for updates..."));
        QCOMPARE(ArgumentsSeen(), (std::vector<Lines>{{"Corvane", "4.1.0.0"}}));
    }

    void noUpdateNoNotice_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("present");
        QTest::newRow("newest version") << 0 << true;
        QTest::newRow("checker failed") << 255 << true;
        // The exit code 1 in this row is never used, because no script is written when `present`
        // is false.
        QTest::newRow("no checker") << 1 << false;
    }
    void noUpdateNoNotice() {
        QFETCH(int, exitCode);
        QFETCH(bool, present);
        if (present)
            QVERIFY(WriteScript(Checker(), FakeCheckerScript(exitCode, 200)));
        m_frame->StartUpdateCheck(false);
        QVERIFY(ChecksEnded());
        QCOMPARE(InfoLines(), QStringList{});
        // With no checker in the folder nothing runs, so no "args." file appears.
        QCOMPARE(ArgumentsSeen().size(), present ? std::size_t{1} : std::size_t{0});
    }

    void theMenuCheckLeavesTheReportToTheChecker() {
        QVERIFY(WriteScript(Checker(), FakeCheckerScript(1, 3000)));
        m_frame->Action(cmd::CHECK_UPDATES)->trigger();
        QVERIFY(ChecksEnded());
        QCOMPARE(InfoLines(), QStringList{});
        // Exit code 1 still means an update exists, yet the menu path adds nothing to the log and
        // passes "-gui" and "-force".
        QCOMPARE(ArgumentsSeen(), (std::vector<Lines>{{"Corvane", "4.1.0.0", "-gui", "-force"}}));
    }

    void closingTheWindowEndsACheckerThatWaitsForItsUser() {
        const std::string pidFile = m_dir->File("pid");
        // The script writes its pid to a temporary file and renames it, so the poll below never
        // reads a half-written pid. It then loops forever, standing in for a checker waiting on
        // its user.
        QVERIFY(WriteScript(Checker(), "echo $$ > '" + pidFile + ".tmp'\nmv '" + pidFile +
                                           ".tmp' '" + pidFile +
                                           "'\nwhile :; do sleep 0.1; done\n"));
        m_frame->Action(cmd::CHECK_UPDATES)->trigger();
        Lines pids;
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        // Polls every 20 ms until the pid file has a line or kDeadline passes.
        while (pids.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pids = ReadLines(pidFile);
        }
        QCOMPARE(pids.size(), std::size_t{1});
        QCOMPARE(m_frame->UpdateCheck().Running(), 1);

        const auto start = std::chrono::steady_clock::now();
        // Destroying the frame must end the checker itself within the deadline; cleanup's later
        // reset of m_frame then does nothing.
        m_frame.reset();
        QVERIFY(std::chrono::steady_clock::now() - start < kDeadline);
        QVERIFY(!ProcessRuns(std::stoi(pids.front())));
    }

    void theRealCheckerFindsANewerVersion_data() {
        QTest::addColumn<QString>("published");
        QTest::addColumn<int>("infoLines");
        QTest::newRow("newer") << QStringLiteral("4.1.0.10") << 1;
        QTest::newRow("same") << QStringLiteral("4.1.0.0") << 0;
    }
    void theRealCheckerFindsANewerVersion() {
        QFETCH(QString, published);
        QFETCH(int, infoLines);
        CLocalHttpServer server;
        // A zero port means the server did not start.
        QVERIFY(server.Port() != 0);
        server.Set("/updates/Corvane.xml",
                   CLocalHttpServer::Ok(Description(published.toStdString())));
        // The real checker is copied in, and Renewer.ini points its base URL at the local server,
        // so it downloads the description built above.
        std::filesystem::copy_file(RENEWER_PROGRAM, Checker());
        WriteFile(m_dir->File("Renewer.ini"),
                  "[Corvane]\nBaseURL=" + server.Origin() + "/updates/\n");

        m_frame->StartUpdateCheck(false);
        QVERIFY(ChecksEnded());
        QCOMPARE(InfoLines().size(), infoLines);
        // Each check fetches the description exactly once; the menu check below raises the count
        // to 2.
        QCOMPARE(server.Requests("/updates/Corvane.xml"), 1);

        // From the menu the checker downloads again and shows its own window (which closes
        // itself here); the log gets nothing more.
        m_frame->Action(cmd::CHECK_UPDATES)->trigger();
        QVERIFY(ChecksEnded());
        QCOMPARE(InfoLines().size(), infoLines);
        QCOMPARE(server.Requests("/updates/Corvane.xml"), 2);
    }
};

// Because the QObject class is declared in this .cpp file, the moc output must be included here.
QTEST_MAIN(MainFrameUpdateTest)
#include "MainFrameUpdateTest.moc"
