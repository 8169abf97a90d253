// The monitor window end to end: the module simulator plays the radio module on a
// pseudo-terminal, the monitor form connects to it through the serial back end and shows
// what arrives in its lists, its status bar and the log file.

#include "support/PseudoTerminal.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulesim/ModuleSimulator.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/MonitorStatusBar.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// Background colours the log list reports: the burst test expects odd telegram numbers white and
// even ones yellow, and the checksum test expects a wrong-checksum line violet.
constexpr CLogListModel::Colour kWhite = 0xFFFFFF;
constexpr CLogListModel::Colour kYellow = 0xD2FAFA;
constexpr CLogListModel::Colour kViolet = 0xD8BFD8;

// Reads the whole file as text; a file that cannot be opened reads as an empty string, so the
// searches below fail instead of crashing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Each test gets a fresh temporary folder, settings, simulator, serial link, status bar and view;
// init leaves the view connected and the simulator's peer present, and cleanup tears it all down.
class MonitorViewSimulatorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    // The view holds references to the link, settings, message service and status bar, so it has
    // to go before any of them; cleanup resets it first.
    std::unique_ptr<CCorvaneView> m_view;

    const CLogListModel& Log() const { return m_view->LogList().Model(); }
    const CLogListModel& Stat() const { return m_view->StatModel(); }
    QString Status(int part) const { return m_statusBar->StatusText(part); }

    // Sends the bytes unchanged through the simulator's terminal, so a test can also send a frame
    // with a broken checksum.
    bool Send(const std::vector<BYTE>& frame) { return m_sim->sendRaw(frame); }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>(m_dir->filePath("Corvane.ini").toStdString(),
                                                      m_dir->path().toStdString());
        // The trailing slash matters because the log path is used as a folder prefix; 0 selects
        // the text-table log whose '|' columns the first test searches.
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_settings->m_bFileExcel = 0;
        modulesim::SimulatorOptions options; // no senders: the test decides every frame
        options.connectSettle = 0ms;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        QVERIFY2(m_sim->start(&error), error.c_str());
        m_link = std::make_unique<CLinkwell>();
        QVERIFY(m_link->InitDevice("Serial"));
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
        // The port is preselected before Connect, and waitForPeer holds the test until the
        // simulator sees the other end open, so no frame a test sends is lost to an unopened
        // reader.
        m_view->PreselectPort(QString::fromStdString(m_sim->portPath()));
        QVERIFY(m_view->Connect());
        QVERIFY(m_sim->waitForPeer(5s));
    }

    // Destroying the view first also closes its log file; a test that already reset the view
    // leaves reset() nothing to do here.
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
        m_sim.reset();
    }

    // Two senders: 0x123456 once and 0xFF800001 twice, so the statistics must merge the last two
    // frames into one line counted 2.
    void receivedTelegramsFillTheListsAndTheLogFile() {
        QVERIFY(Send(RadioFrame(0x05, 0x30000000, 0x00123456, 0x30))); // switch, choice 3
        QVERIFY(Send(RadioFrame(0x07, 0x08280B80, 0xFF800001, 0x00)));
        QVERIFY(Send(RadioFrame(0x07, 0x08280B81, 0xFF800001, 0x00)));
        QTRY_COMPARE_WITH_TIMEOUT(Log().LineCount(), 3, 10000);

        struct SExpected {
            const char* nr;
            const char* choice;
            const char* prodType;
            const char* data;
            const char* id;
            const char* status;
            CLogListModel::Colour colour;
        };
        const SExpected expected[] = {
            {"1", "0x3", "T2S-KBX62", "0x30000000", "0x123456", "0x30", kWhite},
            {"2", "0x7", "4BS-SNV7x", "0x08280B80", "0xFF800001", "0x00", kYellow},
            {"3", "0x7", "4BS-SNV7x", "0x08280B81", "0xFF800001", "0x00", kWhite},
        };
        // Columns 13 and up hold the raw frame bytes: 13 and 14 are the two sync bytes 0xA5 0x5A,
        // 13+13 is the fourteenth and last byte (the checksum), and 13+14 lies past the frame and
        // stays empty.
        for (int line = 0; line < 3; ++line) {
            const SExpected& e = expected[line];
            QCOMPARE(Log().ItemText(line, CLogList::COL_NR), QString::fromLatin1(e.nr));
            QCOMPARE(Log().ItemText(line, CLogList::COL_TYPE), QStringLiteral("RRT"));
            QCOMPARE(Log().ItemText(line, CLogList::COL_CHOICE), QString::fromLatin1(e.choice));
            QCOMPARE(Log().ItemText(line, CLogList::COL_PRODTYPE), QString::fromLatin1(e.prodType));
            QCOMPARE(Log().ItemText(line, CLogList::COL_DATA), QString::fromLatin1(e.data));
            QCOMPARE(Log().ItemText(line, CLogList::COL_ID), QString::fromLatin1(e.id));
            QCOMPARE(Log().ItemText(line, CLogList::COL_STATUS), QString::fromLatin1(e.status));
            QCOMPARE(Log().ItemText(line, CLogList::COL_NUMSUBTEL), QString());
            QCOMPARE(Log().ItemText(line, 13), QStringLiteral("0xA5"));
            QCOMPARE(Log().ItemText(line, 14), QStringLiteral("0x5A"));
            QVERIFY(!Log().ItemText(line, 13 + 13).isEmpty()); // the checksum
            QCOMPARE(Log().ItemText(line, 13 + 14), QString());
            QCOMPARE(Log().LineColour(line), e.colour);
        }
        // The second telegram's time difference reads 0.000.
        QCOMPARE(Log().ItemText(1, CLogList::COL_DIFTIME), QStringLiteral("0.000"));

        // One statistics line per sender, the second one counted twice.
        QCOMPARE(Stat().LineCount(), 2);
        QCOMPARE(Stat().ItemText(0, monitor::STAT_COL_ID), QStringLiteral("0x123456"));
        QCOMPARE(Stat().ItemText(0, monitor::STAT_COL_NUMBER), QStringLiteral("1"));
        QCOMPARE(Stat().ItemText(1, monitor::STAT_COL_ID), QStringLiteral("0xFF800001"));
        QCOMPARE(Stat().ItemText(1, monitor::STAT_COL_NUMBER), QStringLiteral("2"));
        QCOMPARE(Status(CMonitorStatusBar::PART_ERRORS), QStringLiteral("0000000"));
        QVERIFY(!m_statusBar->IsStatusIconOn(CMonitorStatusBar::PART_ICON_ERRORS));

        // The path is taken while connected; the comment typed before Disconnect must reach the
        // file, which shows that Disconnect writes the comment box into the log.
        const std::string path = m_view->LogFile().GetFullPath();
        auto* comment = qobject_cast<QPlainTextEdit*>(m_view->Control(CCorvaneView::IDC_COMMENT));
        QVERIFY(comment);
        comment->setPlainText(QStringLiteral("bench 3"));
        m_view->Disconnect();
        const std::string file = ReadFile(path);
        QVERIFY2(file.find("| 03 |   123456 | 30 00 00 00 | 30 | NA |") != std::string::npos,
                 file.c_str());
        QVERIFY(file.find("| 07 | FF800001 | 08 28 0B 81 | 00 | NA |") != std::string::npos);
        QVERIFY(file.find("Receiver Type           : Transceiver/Receiver\n") != std::string::npos);
        QVERIFY(file.find("Com port                : " + m_sim->portPath()) != std::string::npos);
        QVERIFY(file.find("bench 3") != std::string::npos);
        QVERIFY(m_messages->Messages().empty());

        // At the end of the program the statistics summary closes the file.
        m_view.reset();
        const std::string closed = ReadFile(path);
        const std::size_t summary = closed.find("SUMMARY STATISTICAL RESULT");
        QVERIFY(summary != std::string::npos);
        QVERIFY(closed.find("FF800001", summary) != std::string::npos);
    }

    // 301 telegrams into a list capped at 300: telegram 1 is dropped, lines run 2 to 301, and
    // colour follows the telegram number, not the line position.
    void theLogListKeeps300LinesWithTheirColours() {
        QCOMPARE(m_settings->m_iMaxLogLineListCtrl, 300);
        m_sim->emitBurst(301);
        // Waits for number 301 on the last line rather than for a count of 300, since the count
        // reaches 300 before the last telegram arrives.
        QTRY_COMPARE_WITH_TIMEOUT(Log().ItemText(Log().LineCount() - 1, CLogList::COL_NR),
                                  QStringLiteral("301"), 20000);
        QCOMPARE(Log().LineCount(), 300);
        QCOMPARE(Log().ItemText(0, CLogList::COL_NR), QStringLiteral("2"));
        for (int line = 0; line < 300; ++line) {
            const int nr = Log().ItemText(line, CLogList::COL_NR).toInt();
            QCOMPARE(nr, line + 2);
            QCOMPARE(Log().LineColour(line), nr % 2 == 1 ? kWhite : kYellow);
        }
        // The statistics are not capped with the list: the single sender is counted all 301 times.
        QCOMPARE(Stat().LineCount(), 1);
        QCOMPARE(Stat().ItemText(0, monitor::STAT_COL_NUMBER), QStringLiteral("301"));
    }

    void errorsAreCountedAndTheClearingCommandsResetThem() {
        // Error messages shown means the broken frame becomes its own violet WRONG CHECKSUM line
        // in the log list.
        m_settings->m_bShowErrorMessages = 1;
        std::vector<BYTE> broken = RadioFrame(0x07, 0x01020304, 0x00AABBCC, 0x00);
        // Raising the last byte, the checksum, by one breaks only the checksum; for example a
        // checksum of 0x6E becomes 0x6F.
        broken.back() = static_cast<BYTE>(broken.back() + 1);
        QVERIFY(Send(RadioFrame(0x07, 0x01020304, 0x00AABBCC, 0x00)));
        QVERIFY(Send(broken));
        QTRY_COMPARE_WITH_TIMEOUT(Log().LineCount(), 2, 10000);
        QCOMPARE(Log().ItemText(1, CLogList::COL_PRODTYPE), QStringLiteral("WRONG CHECKSUM"));
        QCOMPARE(Log().LineColour(1), kViolet);
        // The error counter is shown as seven zero-padded digits, so one checksum error reads
        // 0000001.
        QCOMPARE(Status(CMonitorStatusBar::PART_ERRORS), QStringLiteral("0000001"));
        QVERIFY(m_statusBar->IsStatusIconOn(CMonitorStatusBar::PART_ICON_ERRORS));
        QCOMPARE(m_view->ErrorCounters().m_errChecksum, DWORD{1});

        // "Clear Stat" leaves the log; "Clear Log" keeps the numbering.
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_CLEAR_STAT)),
                          Qt::LeftButton);
        QCOMPARE(Stat().LineCount(), 0);
        QCOMPARE(Log().LineCount(), 2);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_CLEAR_LOG)),
                          Qt::LeftButton);
        QCOMPARE(Log().LineCount(), 0);
        // Two telegrams were numbered before Clear Log, so the next one gets number 3.
        QVERIFY(Send(RadioFrame(0x07, 0x01020304, 0x00AABBCC, 0x00)));
        QTRY_COMPARE_WITH_TIMEOUT(Log().LineCount(), 1, 10000);
        QCOMPARE(Log().ItemText(0, CLogList::COL_NR), QStringLiteral("3"));

        // "Clear &All" asks about the log file (No keeps it), resets counters and icons and
        // restarts the numbering.
        const std::string path = m_view->LogFile().GetFullPath();
        const std::size_t fileSize = ReadFile(path).size();
        // The answer is queued before the click because the question is asked while the click is
        // handled; No keeps the file, which the size check then confirms did not shrink.
        m_messages->QueueAnswer(EMessageAnswer::No);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_CLEAR_ALL)),
                          Qt::LeftButton);
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.text,
                 std::string("Log window and Statistical window is cleared.\nDo you want to "
                             "clear ALSO the LOG file?"));
        QCOMPARE(Log().LineCount(), 0);
        QCOMPARE(Stat().LineCount(), 0);
        // Clear All resets every error counter, so their sum is 0, not just the checksum counter.
        QCOMPARE(m_view->ErrorCounters().Sum(), std::uint64_t{0});
        QCOMPARE(Status(CMonitorStatusBar::PART_ERRORS), QStringLiteral("0000000"));
        QVERIFY(!m_statusBar->IsStatusIconOn(CMonitorStatusBar::PART_ICON_ERRORS));
        QVERIFY(ReadFile(path).size() >= fileSize);
        QVERIFY(Send(RadioFrame(0x07, 0x01020304, 0x00AABBCC, 0x00)));
        QTRY_COMPARE_WITH_TIMEOUT(Log().LineCount(), 1, 10000);
        // Unlike Clear Log, Clear All restarts the numbering at 1.
        QCOMPARE(Log().ItemText(0, CLogList::COL_NR), QStringLiteral("1"));
    }
};

// QTEST_MAIN supplies main and runs every private slot with init and cleanup around each test; the
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MonitorViewSimulatorTest)
#include "MonitorViewSimulatorTest.moc"
