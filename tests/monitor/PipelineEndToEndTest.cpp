// Telegrams from the module simulator on a pseudo-terminal, through the library's serial
// back end and receiving thread, into the receive chain and a real log file.

#include "monitor/FilterTable.h"
#include "monitor/LinkwellTelegramSource.h"
#include "monitor/LogFile.h"
#include "monitor/LogFileActions.h"
#include "monitor/LogFileSink.h"
#include "monitor/MonitorEngine.h"

#include "support/MonitorFakes.h"
#include "support/PipelineFakes.h"
#include "support/TempFolder.h"

#include "linkwell/Linkwell.h"
#include "linkwell/ParamList.h"
#include "modulesim/ModuleSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using monitortest::At;
using monitortest::WithChecksum;
using TelegramStructure::BasicTelegram;

// Bounds every wait on the receiving thread and on the simulator, so a telegram that never arrives
// fails the test after 20 s instead of hanging it.
constexpr auto kDeadline = 20s;

// Counts the library's notifications and lets the test wait for them.
class CountingTarget final : public CNotifyTarget {
public:
    // Called from the library's receiving thread; any message other than kMsgTelegramBuffered is
    // counted as an error, so an unexpected message also shows up in Errors().
    void PostMessage(UINT message, WPARAM, LPARAM) override {
        {
            std::lock_guard lock(m_lock);
            (message == monitor::kMsgTelegramBuffered ? m_telegrams : m_errors) += 1;
        }
        // Notifying after the lock scope has ended lets the woken waiter take the mutex at once
        // instead of blocking on it again.
        m_posted.notify_all();
    }
    // The count is cumulative over the whole run, so a second wait asks for the total so far (8
    // after 7), not for 1. The predicate also covers notifications that came before the wait
    // began. Returns false once kDeadline passes first.
    bool WaitForTelegrams(int count) {
        std::unique_lock lock(m_lock);
        return m_posted.wait_for(lock, kDeadline, [&] { return m_telegrams >= count; });
    }
    // Read under the same lock because the receiving thread writes the counter.
    int Errors() {
        std::lock_guard lock(m_lock);
        return m_errors;
    }

private:
    // Guards both counters; m_posted is notified after each change.
    std::mutex m_lock;
    std::condition_variable m_posted;
    int m_telegrams = 0;
    int m_errors = 0;
};

// The library's buffer, with the reception times replaced by fixed ones in order, so that
// times and time differences in the log file are known in advance.
class StampingSource final : public monitor::ITelegramSource {
public:
    explicit StampingSource(CLinkwell& link) : m_buffer(link) {}
    // Filled by the test before each Poll and used front first, one per telegram taken; once it is
    // empty, the library's own reception time passes through unchanged.
    std::deque<SYSTEMTIME> stamps;
    int unstamped = 0; // telegrams that came without a plausible reception time

    // The library's time is checked before it is overwritten, so unstamped counts what the library
    // delivered, not the fixed replacement.
    bool Take(BasicTelegram& out, UINT& count) override {
        if (!m_buffer.Take(out, count))
            return false;
        // A year below 2000 is taken as "no plausible time"; the first test expects this count to
        // stay 0.
        if (out.m_time.wYear < 2000)
            ++unstamped;
        if (!stamps.empty()) {
            out.m_time = stamps.front();
            stamps.pop_front();
        }
        return true;
    }

private:
    monitor::CLinkwellTelegramSource m_buffer;
};

// The view's side of the run: settings, log file, engine and the link, connected to a
// started simulator as the Connect button does it.
class EndToEnd : public testing::Test {
protected:
    // Order matters: the simulator starts first so its port path exists; the log file is opened
    // and its header written before the link opens, so the header comes before any telegram line.
    // ASSERTs in this void helper only leave Start, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Start(modulesim::ModuleMode mode, bool csv) {
        modulesim::SimulatorOptions options;
        options.mode = mode;
        options.connectSettle = 200ms;
        sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;

        // 1 selects CSV output; the ";" separator is the one CLogFile::ToCsv is given in the CSV
        // test's expected text.
        settings.m_bFileExcel = csv ? 1 : 0;
        settings.m_sLogValueSeparator = ";";
        settings.m_sLogFilePath = folder.Path() + "/";
        // The file's clock is pinned to At(0), so anything the file takes from its clock is the
        // same on each run.
        file.SetClock([] { return At(0); });
        ASSERT_EQ(file.Open(true, false), CLogFile::LOG_OK);
        ASSERT_EQ(file.Write(CLogFileActions::HeaderText("Corvane", csv)), CLogFile::LOG_OK);

        // The serial back end is chosen, its parameter list enumerated, and two values overridden
        // before the list is handed to Open.
        ASSERT_EQ(link.InitDevice("Serial"), TRUE);
        CParamList params;
        ASSERT_EQ(link.EnumParam(&params), TRUE);
        params.SetParam("RD Timeout Constant", static_cast<DWORD>(1500));
        params.SetParam("Baud Rate", static_cast<DWORD>(9600));
        ASSERT_EQ(link.Open(sim->portPath(), &params), TRUE);
        // The two message codes route buffered telegrams and receive errors to CountingTarget,
        // which sorts them by the first code.
        ASSERT_EQ(link.StartReceivingTelegrams(&target, 10000, monitor::kMsgTelegramBuffered,
                                               monitor::kMsgReceiveError),
                  TRUE);
        // This text reappears in the log footer as "Receiver Type"; the subtelegram mode gets the
        // ZPK text, and the CSV test expects both that text and the subtelegram column.
        engine.OnConnected(mode == modulesim::ModuleMode::ReceiverWithSubtelegrams
                               ? "ZPK (receiver - shows subtelegrams)"
                               : "Transceiver/Receiver");
        // The port purges its input when it opens; the module talks only after that.
        ASSERT_TRUE(sim->waitForPeer(kDeadline));
    }

    // A failed send aborts only this helper; the test then fails on the missing telegram count.
    void Send(const std::vector<BYTE>& bytes) { ASSERT_TRUE(sim->sendRaw(bytes)); }

    // Receiving is stopped and the port closed first, so no telegram arrives while Drain empties
    // the buffer through the source. OnDisconnected then writes the footer: error counts, receiver
    // type, port, filter and comment. Only after that is the whole file read back.
    std::string Disconnect(const std::string& comment) {
        EXPECT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
        EXPECT_EQ(link.Close(), TRUE);
        engine.Drain(source);
        engine.OnDisconnected(sim->portPath(), comment, filter.DescribeForLog(), dialogs);
        return monitortest::TempFolder::Read(file.GetFullPath());
    }

    // Members are built in declaration order: folder before settings, which use its paths; file
    // before sink; engine before filter, which takes engine.Statistics().Filter(); link before
    // source, which wraps it.
    monitortest::TempFolder folder;
    CSettingsStore settings{folder.File("Corvane.ini"), folder.Path()};
    CLogFile file{settings};
    monitor::CLogFileSink sink{file};
    monitortest::FakeClock clock;
    monitortest::FakeObserver observer;
    monitortest::FakeDialogs dialogs;
    monitor::CMonitorEngine engine{clock, settings, sink, observer};
    monitor::CFilterTable filter{engine.Statistics().Filter(), dialogs};
    std::unique_ptr<modulesim::ModuleSimulator> sim;
    CLinkwell link;
    CountingTarget target;
    StampingSource source{link};
};

TEST_F(EndToEnd, TelegramsErrorsAndACommandExchangeMakeTheLogFile) {
    // Adds the raw frame column ("|RRT|A5|5A|...") to every log line, as the expected text shows.
    settings.m_bFileAddSerialProtocolToLogFile = 1;
    settings.m_bShowErrorMessages = 1;
    // Maps command code 0x58 to RD_IDBASE and 0x98 to INF_IDBASE. The log's type column shows
    // these codes in decimal: 0x58 as 88 and 0x98 as 152.
    engine.CommandNames().Parse("RD_IDBASE 58 1 5\nINF_IDBASE 98 1 4\n");
    // Block mode with ID DEAD removes the frame from 0x0000DEAD before it reaches the log; the
    // footer lists the filter as "(ID:0xDEAD)".
    filter.SetBlockMode(true);
    ASSERT_TRUE(filter.EditCell(0, monitor::FILTER_COL_ID, "DEAD"));
    ASSERT_NO_FATAL_FAILURE(Start(modulesim::ModuleMode::Transceiver, false));

    // The good 4BS frame, sent three times; its copy with the last byte zeroed carries checksum 00
    // instead of 4F and is logged as FAIL.
    const std::vector<BYTE> fourBs = monitortest::FourBsFrame(0x01800001);
    std::vector<BYTE> wrongChecksum = fourBs;
    wrongChecksum.back() = 0x00;
    Send(fourBs);
    Send(WithChecksum({0xA5, 0x5A, 0x0B, 0x05, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x20,
                       0x00})); // window handle, choice index 4
    Send(fourBs);
    Send({0x00, 0x11, 0x22, 0x33});             // no sync bytes: result 602
    Send(wrongChecksum);                        // result 604
    Send(monitortest::FourBsFrame(0x0000DEAD)); // blocked by the filter
    Send(fourBs);
    // All seven sends are buffered and notified, the faulty and the filtered ones too; errors and
    // filtering are handled by the engine, which is why Errors() stays 0.
    ASSERT_TRUE(target.WaitForTelegrams(7));
    // One stamp for each of the seven frames, in send order, with At(1400) taken by the filtered
    // frame. The 4BS sender's gaps are 1.1 s (0 to 1100) and 1.2 s (1100 to 2300), giving a mean
    // of 1.15 and a sample deviation of sqrt(2·0.05²/1) ≈ 0.071. The FAIL line at 1300 keeps the
    // earlier 1.100, so a failed frame leaves the statistics unchanged.
    source.stamps = {At(0), At(100), At(1100), At(1200), At(1300), At(1400), At(2300)};
    engine.Poll(source);

    // A command to the module, shown as the view shows a sent telegram, and its answer.
    BasicTelegram command;
    const BYTE noData[9] = {};
    ASSERT_TRUE(command.encapsulateTCT(0x58, noData, 9));
    ASSERT_EQ(link.SendTelegram(&command), TRUE);
    command.m_time = At(2400);
    engine.ShowTransmitted(command);
    ASSERT_TRUE(target.WaitForTelegrams(8));
    source.stamps = {At(2500)};
    engine.Poll(source);

    const std::string log = Disconnect("end-to-end run");
    EXPECT_EQ(source.unstamped, 0);
    EXPECT_EQ(target.Errors(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    const std::string raw = "|A5|5A|0B|07|08|28|0B|80|01|80|00|01|00|4F|\n";
    EXPECT_EQ(log,
              CLogFileActions::HeaderText("Corvane", false) +
                  "      1 | 2010.01.13 | 09:45:27 |    0 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                  "|  4F  |  OK  |   0.000 |   0.0000 |   0.000 |RRT" +
                  raw +
                  "      2 | 2010.01.13 | 09:45:27 |  100 | 04 |   123456 | C0 00 00 00 | 20 | NA "
                  "|  8C  |  OK  |   0.000 |   0.0000 |   0.000 "
                  "|RRT|A5|5A|0B|05|C0|00|00|00|00|12|34|56|20|8C|\n"
                  "      3 | 2010.01.13 | 09:45:28 |  100 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                  "|  4F  |  OK  |   1.100 |   1.1000 |   0.000 |RRT" +
                  raw +
                  "  error | 2010.01.13 | 09:45:28, 200 |The sync bytes of SERIAL TELEGRAM were "
                  "incorectly received|  00  | FAIL |                              "
                  "|00|11|22|00|\n"
                  "      4 | 2010.01.13 | 09:45:28| 300 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                  "|  00  | FAIL |   1.100 |   1.1000 |   0.000 "
                  "|RRT|A5|5A|0B|07|08|28|0B|80|01|80|00|01|00|00|\n"
                  "      5 | 2010.01.13 | 09:45:29 |  300 | 07 |  1800001 | 08 28 0B 80 | 00 | NA "
                  "|  4F  |  OK  |   1.200 |   1.1500 |   0.071 |RRT" +
                  raw +
                  "      6 | 2010.01.13 | 09:45:29| 400 | 88 |        0 | 00 00 00 00 | 00 | NA "
                  "|  03  |  OK  |   1.200 |   1.1500 |   0.071 "
                  "|TCT|A5|5A|AB|58|00|00|00|00|00|00|00|00|00|03|\n"
                  "      7 | 2010.01.13 | 09:45:29, 500 | 152 |        0 | FF 80 00 00 | 00 | NA "
                  "|  A2  |  OK  |   1.200 |   1.1500 |   0.071 "
                  "|RCT|A5|5A|8B|98|FF|80|00|00|00|00|00|00|00|A2|\n"
                  "\n No. of receiving errors\t: 2 \n Receiving error flags   : |E_BDY=0| "
                  "E_SYN=1| E_LEN=0| E_ORW=0| E_CHK=1  "
                  "\nReceiver Type           : Transceiver/Receiver\n"
                  "Com port                : " +
                  sim->portPath() +
                  "\n"
                  "\nFilter                  : (ID:0xDEAD)\n\n"
                  "Comments                : end-to-end run\n\n");

    // What the window was told besides the lines.
    EXPECT_EQ(observer.rows.size(), 8u);
    // Row 6 is the sent command, named through the table parsed at the start.
    EXPECT_EQ(observer.rows[6].cells[monitor::LOG_COL_PRODTYPE], "RD_IDBASE");
    EXPECT_EQ(observer.rows[7].cells[monitor::LOG_COL_DATA], "0xFF8000000000000000");
    // Only two statistics entries result from eight rows.
    EXPECT_EQ(engine.Statistics().Entries().size(), 2u);
    EXPECT_EQ(observer.dialogTelegrams.size(), 6u); // 5 radio telegrams and the answer
    // The sync error and the checksum error.
    EXPECT_EQ(observer.LastText(monitor::STATUS_ERRORS), "0000002");
    // The receive buffer is empty after Drain.
    EXPECT_EQ(observer.LastText(monitor::STATUS_RBUF), "0000");
}

TEST_F(EndToEnd, TheShippedCommandTableNamesCommandsAndAnswers) {
    // The command table that ships with the program, instead of the two lines parsed in the first
    // test.
    ASSERT_TRUE(engine.CommandNames().Load(CORVANE_SHIPPED_COMMAND_TABLE));
    ASSERT_NO_FATAL_FAILURE(Start(modulesim::ModuleMode::Transceiver, true));
    // Each read is answered by the simulated module with its own answer code.
    const struct {
        BYTE command;
        const char* commandName;
        const char* answerName;
    } exchanges[] = {{0x58, "RD_IDBASE", "INF_IDBASE"},
                     {0x4B, "RD_SYS_SW_VERSION", "INF_SYS_SW_VERSION"},
                     {0x2A, "MODEM_OFF", "OK"}};
    // The count is cumulative: each command is followed by exactly one answer, so the wait asks
    // for 1, 2, then 3. Polling after each wait keeps the rows in command/answer pairs, which the
    // checks below index as 2i and 2i+1.
    int expected = 0;
    for (const auto& exchange : exchanges) {
        BasicTelegram command;
        const BYTE noData[9] = {};
        ASSERT_TRUE(command.encapsulateTCT(exchange.command, noData, 9));
        ASSERT_EQ(link.SendTelegram(&command), TRUE);
        // Uses the count before the wait increments it, so the commands are shown at 0, 100 and
        // 200 ms.
        command.m_time = At(100 * expected);
        engine.ShowTransmitted(command);
        ASSERT_TRUE(target.WaitForTelegrams(++expected));
        engine.Poll(source);
    }
    Disconnect("");

    ASSERT_EQ(observer.rows.size(), 2 * std::size(exchanges));
    for (std::size_t i = 0; i < std::size(exchanges); ++i) {
        SCOPED_TRACE(exchanges[i].commandName);
        EXPECT_EQ(observer.rows[2 * i].cells[monitor::LOG_COL_PRODTYPE], exchanges[i].commandName);
        EXPECT_EQ(observer.rows[2 * i + 1].cells[monitor::LOG_COL_PRODTYPE],
                  exchanges[i].answerName);
    }
    // The base ID the simulated module reports, in the answer's hexadecimal data.
    EXPECT_EQ(observer.rows[1].cells[monitor::LOG_COL_DATA].substr(0, 10), "0xFF800000");
}

TEST_F(EndToEnd, ReceiverWithSubtelegramsInACsvFile) {
    ASSERT_NO_FATAL_FAILURE(Start(modulesim::ModuleMode::ReceiverWithSubtelegrams, true));
    // 15-byte frames: status in byte 12, subtelegram count in byte 13.
    Send(WithChecksum({0xA5, 0x5A, 0x0C, 0x07, 0x08, 0x28, 0x0B, 0x80, 0x01, 0x80, 0x00, 0x01, 0x00,
                       0x03, 0x00}));
    Send(WithChecksum({0xA5, 0x5A, 0x0C, 0x07, 0x08, 0x28, 0x0B, 0x80, 0x01, 0x80, 0x00, 0x01, 0x00,
                       0x02, 0x00}));
    // Stamps 0 and 500 ms give the second line a gap of 0.500. The subtelegram counts 3 and 2
    // appear as 03 and 02, next to checksums 53 and 52.
    ASSERT_TRUE(target.WaitForTelegrams(2));
    source.stamps = {At(0), At(500)};
    engine.Poll(source);

    const std::string log = Disconnect("");
    // Header and footer go through ToCsv with ";", while the telegram lines are written in CSV
    // form directly, each ending with a separator.
    EXPECT_EQ(log, CLogFile::ToCsv(CLogFileActions::HeaderText("Corvane", true), ";") +
                       "1;2010.01.13;09:45:27;0;07;1800001;08280B80;00;03;53;OK;0.000;0.0000;0."
                       "000;RRT;\n"
                       "2;2010.01.13;09:45:27;500;07;1800001;08280B80;00;02;52;OK;0.500;0.5000;"
                       "0.000;RRT;\n" +
                       CLogFile::ToCsv("\n No. of receiving errors\t: 0 \n Receiving error flags "
                                       "  : |E_BDY=0| E_SYN=0| E_LEN=0| E_ORW=0| E_CHK=0  ",
                                       ";") +
                       CLogFile::ToCsv("\nReceiver Type           : ZPK (receiver - shows "
                                       "subtelegrams)\nCom port                : " +
                                           sim->portPath() +
                                           "\n\nFilter                  : \n\nComments          "
                                           "      : \n\n",
                                       ";"));
    // Looked up by choice 7, sender ID and status 0. Both frames fall in one entry, so its
    // subtelegram range is 2 to 3.
    const monitor::StatEntry* entry = engine.Statistics().FindEntry(7, 0x01800001, 0x00);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_minSub, 2);
    EXPECT_EQ(entry->m_maxSub, 3);
}

} // namespace
