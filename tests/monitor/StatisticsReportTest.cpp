/*
 * Checks the text reports built by CStatisticsReport and the saving of a statistics file by
 * CStatFile. ReceiveErrorCounters counts receive result codes into five counters that the error
 * summary and error report print, together with the statistical overflow flags. BuildStatSummary
 * writes a header, the log file path, the counts and one fixed-width row per list line, from the
 * same cells the statistics list shows. CStatFile::SaveAs asks FakeDialogs for a path, builds the
 * text only once a path is chosen, appends it to the file and reports failures through messages.
 */
#include "monitor/StatisticsReport.h"
#include "monitor/StatFile.h"
#include "support/MonitorFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using monitor::CStatFile;
using monitor::CStatisticsReport;
using monitor::ReceiveErrorCounters;
using monitortest::FakeDialogs;
using monitortest::TempFolder;

namespace {

// Builds counters with given values so that each one can be told apart in the printed text.
ReceiveErrorCounters Counters(DWORD body, DWORD sync, DWORD length, DWORD overrun, DWORD checksum) {
    ReceiveErrorCounters c;
    c.m_errBody = body;
    c.m_errSync = sync;
    c.m_errLength = length;
    c.m_errOverrun = overrun;
    c.m_errChecksum = checksum;
    return c;
}

// Ten codes go in, but the five counters add up to 7 (3 + 1 + 1 + 1 + 1), so three of the codes
// are counted in none of them.
TEST(ReceiveErrorCounters, CountsTheReceiveResults) {
    ReceiveErrorCounters c;
    for (DWORD code : {601u, 601u, 601u, 602u, 603u, 604u, 607u, 600u, 605u, 606u})
        c.Count(code);
    EXPECT_EQ(c.m_errLength, 3u);
    EXPECT_EQ(c.m_errSync, 1u);
    EXPECT_EQ(c.m_errBody, 1u);
    EXPECT_EQ(c.m_errChecksum, 1u);
    EXPECT_EQ(c.m_errOverrun, 1u);
    EXPECT_EQ(c.Sum(), 7u);
}

// With only the counters asked for, the flags argument has no effect: 0x3F prints nothing. The
// total is the sum of the counters, 1 + 2 + 3 + 4 + 5 = 15.
TEST(ErrorSummary, WithCountersOnly) {
    EXPECT_EQ(CStatisticsReport::BuildErrorSummary({}, 0x3F, true, false),
              "\n No. of receiving errors\t: 0 \n Receiving error flags   : |E_BDY=0| E_SYN=0| "
              "E_LEN=0| E_ORW=0| E_CHK=0  ");
    EXPECT_EQ(CStatisticsReport::BuildErrorSummary(Counters(1, 2, 3, 4, 5), 0, true, false),
              "\n No. of receiving errors\t: 15 \n Receiving error flags   : |E_BDY=1| E_SYN=2| "
              "E_LEN=3| E_ORW=4| E_CHK=5  ");
}

// With only the flags asked for, the counters are ignored. The overall line reads NO when no flag
// is set and YES as soon as one is; three set bits give three YES cells.
TEST(ErrorSummary, WithFlagsOnly) {
    EXPECT_EQ(CStatisticsReport::BuildErrorSummary(Counters(1, 1, 1, 1, 1), 0, false, true),
              "Statistical overflow    : NO\nStatistical ov. flags   : |O_TNOT:NO| O_NOOT:NO| "
              "O_NORT:NO| O_STD:NO| O_STDP:NO| O_SLL:NO\n\n");
    EXPECT_EQ(CStatisticsReport::BuildErrorSummary({}, 0x10 | 0x02 | 0x20, false, true),
              "Statistical overflow    : YES\nStatistical ov. flags   : |O_TNOT:YES| O_NOOT:NO| "
              "O_NORT:YES| O_STD:NO| O_STDP:NO| O_SLL:YES\n\n");
}

TEST(StatSummary, HeaderAndOneRowPerLine) {
    monitor::StatLine line;
    // Nineteen cells in the order of the list's columns; the hex cells keep their 0x prefix here.
    line.cells = {"1",     "0x3",  "T2S-KBX62", "0x12345678",   "0xABCDEF",   "12", "0",
                  "1.234", "1000", "2",         "09:45:28.234", "13.01.2010", "",   "",
                  "",      "1.23", "0.00",      "0x30",         "00000"};
    const monitor::StatLine lines[] = {line};
    monitor::StatSummaryInput in;
    in.logFolder = "/home/user/Log/";
    in.logFileName = "CorvaneLog 2010.01.13-09.45.27.csv";
    // Printed as the number of good telegrams.
    in.lineCounter = 42;
    // The last reception at 1234 ms prints as 9:45:28, with an unpadded hour, unlike the list's
    // time cells.
    in.lastReception = monitortest::At(1234);
    in.statFlags = 0x04;
    in.lines = lines;

    const std::string expected =
        "************************************************SUMMARY STATISTICAL "
        "RESULT*************************************************\n"
        "File created by Corvane\n\n"
        "Path of the log file    : /home/user/Log/CorvaneLog 2010.01.13-09.45.27.csv\n"
        "No. of good telegrams\t: 42\n"
        "Last reception time     : 9:45:28\n"
        "Statistical overflow    : YES\nStatistical ov. flags   : |O_TNOT:NO| O_NOOT:NO| "
        "O_NORT:NO| O_STD:YES| O_STDP:NO| O_SLL:NO\n\n"
        "\n"
        "   No.  |Choi|Telegram Type|  Data  |  ID    |NumOrig|NumRep| TimeDif |TUpper|TViol |    "
        "Time     |   Date   |  MaxSub  |MinSub|MeanSub |TimeMean|  Dev  |Sta |  Flag  |\n"
        "        |ce  |             |  (hex) | (hex)  |       |      |   [s]   |limit |ation "
        "|[hh:mm:ss.ms]|[yy:mm:dd]|   ZPK    |  ZPK |  ZPK   |  [s]   |  [s]  |tus |Overflow|\n" +
        std::string(168, '-') + "\n" +
        "       1|   3|    T2S-KBX62|12345678|  ABCDEF|     12|     0|    1.234|  1000|     2|"
        " 09:45:28.234|13.01.2010|          |      |        |    1.23|   0.00|  30|   00000|\n";
    EXPECT_EQ(CStatisticsReport::BuildStatSummary(in), expected);
}

TEST(StatSummary, LongCellsAreNotCut) {
    monitor::StatLine line;
    // A cell longer than its column widens that cell instead of being cut, while the empty cells
    // around it keep their widths.
    line.cells[2] = "A-VERY-LONG-TYPE-NAME";
    const monitor::StatLine lines[] = {line};
    monitor::StatSummaryInput in;
    in.lines = lines;
    const std::string text = CStatisticsReport::BuildStatSummary(in);
    EXPECT_NE(text.find("        |    |A-VERY-LONG-TYPE-NAME|        |"), std::string::npos);
}

TEST(ErrorReport, ListsCountersAndFlags) {
    // Each section is underlined with 106 dashes.
    const std::string dashes = std::string(106, '-') + "\n";
    const std::string expected =
        "\n\nTOTAL NUM. OF FAILURES DURING RECEIVING (failures could cause telegram loss):4\n" +
        dashes +
        "num. wrong received tel. body:\t\t\t\t0\n"
        "num. wrong received synch. bytes:\t\t\t\t0\n"
        "num. telegrams with incorrectly length:\t\t\t\t3\n"
        "num. times raw buffer overflow occured:\t\t\t1\n"
        "num. invalid checksum in serial telegram:\t\t\t0\n"
        "\n\nWhich statistical overflows occured in products:\n" +
        dashes +
        "overflow of the value CorrectNumberOfTelegrams ocured:\t\t\tNO\n"
        "overflow of the value NumberOfOriginalTelegram occured:\t\t\tYES\n"
        "overflow of the value NumberOfRepeatedTelegram occured:\t\tNO\n"
        "overflow of the value SumTimeDifference occured:\t\t\tNO\n"
        "overflow of the value SumTimeDifferencePower occured:\t\t\tYES\n"
        "overflow of stat list control lines:\t\t\t\t\tYES\n\n"
        "\n\nWhich general errors occured:\n" +
        dashes +
        "overflow of log file lines, for Excel compatible mode, more than 65535 lines:\tYES\n"
        "couldn't write to log file:\t\t\t\t\t\tNO\n";
    // The total of 4 is 3 length errors plus 1 overrun. Three set flag bits give three YES lines,
    // and the two booleans fill the two general error lines, true as YES and false as NO.
    EXPECT_EQ(CStatisticsReport::BuildErrorReport(Counters(0, 0, 3, 1, 0), 0x01 | 0x08 | 0x20, true,
                                                  false),
              expected);
}

// SaveAs queues the path as the dialog's answer and counts how often the text is built, so a test
// can see whether building happened at all. statFolder is passed in by reference and changes to
// the folder of the chosen file.
class StatFileTest : public testing::Test {
protected:
    TempFolder folder;
    FakeDialogs dialogs;
    std::string statFolder = "/stat";
    int built = 0;

    bool SaveAs(const std::string& path, const std::string& text) {
        dialogs.choices.push_back(path);
        return CStatFile::SaveAs(dialogs, statFolder, monitortest::At(0), [&] {
            ++built;
            return text;
        });
    }
};

// The suggested name is built from the given time in the same pattern as the log file name.
TEST_F(StatFileTest, SuggestsANameLikeTheLogFile) {
    EXPECT_EQ(CStatFile::SuggestName(monitortest::At(0)), "CorvaneStat 2010.01.13-09.45.27.txt");
}

// The second save to the same path appends, so both texts remain, in order.
TEST_F(StatFileTest, SecondSaveAppends) {
    const std::string path = folder.File("stat.txt");
    ASSERT_TRUE(SaveAs(path, "first\n"));
    ASSERT_TRUE(SaveAs(path, "second\n"));
    EXPECT_EQ(TempFolder::Read(path), "first\nsecond\n");
    EXPECT_EQ(statFolder, folder.Path());
    // The first request suggests the built name with a txt extension and starts in the folder used
    // before the save.
    const auto& request = dialogs.requests[0];
    EXPECT_EQ(request.fileName, "CorvaneStat 2010.01.13-09.45.27.txt");
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_EQ(request.startFolder, "/stat");
    EXPECT_TRUE(dialogs.messages.empty());
}

// No choice is queued, so the dialog cancels: the text is never built and the folder stays as it
// was.
TEST_F(StatFileTest, CancelBuildsAndWritesNothing) {
    EXPECT_FALSE(CStatFile::SaveAs(dialogs, statFolder, monitortest::At(0), [&] {
        ++built;
        return std::string();
    }));
    EXPECT_EQ(built, 0);
    EXPECT_EQ(statFolder, "/stat");
}

TEST_F(StatFileTest, FileThatCannotBeOpenedIsReported) {
    // A folder cannot be opened as a file, and neither can a path in a missing folder; each gives
    // exactly one message.
    for (const std::string& path : {folder.Path(), folder.File("no/such/stat.txt")}) {
        dialogs.messages.clear();
        EXPECT_FALSE(SaveAs(path, "text"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "CRITICAL ERROR: Problem with opening stat file '" +
                                                path + "'!\nStat file can't be created.");
        EXPECT_EQ(dialogs.messages[0].caption, "CRITICAL ERROR CORVANE VIEW");
    }
}

TEST_F(StatFileTest, FullDiskIsReported) {
    // /dev/full exists only on some systems. Writing to it fails, which exercises the write error
    // rather than the open error.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(SaveAs("/dev/full", std::string(100000, 'x')));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "CRITICAL ERROR: Writing error while creating statistical file '/dev/full'\nDisk "
              "is read only or full!");
}

} // namespace
