/*
 * Checks CLogFile. It names a run's file from a base name and a clock, and never takes over an
 * existing file. In CSV mode it turns text-table lines into separated values. It counts lines and
 * marks the CSV line limit once, holds Append output until Flush, reports failed writes, and falls
 * back to the working directory when the folder is missing. A fixed clock makes every name known
 * in advance, and files sit in a temporary directory and are read back whole. Two tests lower the
 * process file-size limit to force a write failure and restore it afterwards.
 */
#include "monitor/LogFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <thread>

using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;

namespace {

// Builds a time to the second, which is all a file name carries.
SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    SYSTEMTIME t;
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    return t;
}

// Splits on line feeds; text after the last line feed is still returned as a line, and a final
// line feed adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A radio line as the view builds it in its text-table form.
constexpr const char* kRadioLine = "      1 | 2010.01.13 | 09:45:27 |  123 | 03 |   123456 | "
                                   "30 00 00 00 | 30 | NA |  0C  |  OK  |   0.000 |  -1.0000 "
                                   "|  -1.000 |RRT|\n";

class LogFileTest : public testing::Test {
protected:
    void SetUp() override {
        settings.m_sLogFilePath = dir.Path() + "/";
        log.SetClock([] { return Time(2010, 1, 13, 9, 45, 27); });
    }
    std::string FilePath() const { return dir.Path() + "/" + log.GetFileName(); }

    TempDir dir;
    CSettingsStore settings{dir.File("Corvane.ini"), dir.Path()};
    CLogFile log{settings};
};

TEST(LogFileName, BaseNameTimeAndModeMakeTheName) {
    struct Case {
        const char* base;
        bool csv;
        const char* expected;
    };
    // The base name is cut at its first dot ("Run.one.log" gives "Run"), an empty base leaves a
    // leading blank, and the mode picks the extension.
    const Case cases[] = {
        {"CorvaneLog", false, "CorvaneLog 2010.01.13-09.45.27.txt"},
        {"CorvaneLog", true, "CorvaneLog 2010.01.13-09.45.27.csv"},
        {"Run.one.log", false, "Run 2010.01.13-09.45.27.txt"},
        {"", true, " 2010.01.13-09.45.27.csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLogFile::MakeFileName(c.base, Time(2010, 1, 13, 9, 45, 27), c.csv), c.expected);
    }
    EXPECT_EQ(CLogFile::MakeFileName("X", Time(2031, 12, 1, 23, 5, 9), false),
              "X 2031.12.01-23.05.09.txt");
}

TEST(LogFileCsv, BarsBecomeSeparatorsAndBlanksVanish) {
    // Every blank is removed, not only padding, and each bar becomes the separator; a tab
    // separator survives since only blanks are dropped, and an empty separator joins the fields.
    EXPECT_EQ(CLogFile::ToCsv("   No   | 2010.01.13 | x y |\n", ";"), "No;2010.01.13;xy;\n");
    EXPECT_EQ(CLogFile::ToCsv(kRadioLine, ";"),
              "1;2010.01.13;09:45:27;123;03;123456;30000000;30;NA;0C;OK;0.000;-1.0000;-1.000;RRT;"
              "\n");
    EXPECT_EQ(CLogFile::ToCsv("a|b", "\t"), "a\tb") << "only blanks are removed";
    EXPECT_EQ(CLogFile::ToCsv("a|b", ""), "ab");
}

TEST_F(LogFileTest, NewFileInTheLogFolderNamedAfterTheClock) {
    settings.m_bFileExcel = 0;
    EXPECT_FALSE(log.HasFile());
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_TRUE(log.IsOpen());
    EXPECT_EQ(log.GetFileName(), "CorvaneLog 2010.01.13-09.45.27.txt");
    EXPECT_EQ(log.GetFullPath(), dir.Path() + "/CorvaneLog 2010.01.13-09.45.27.txt");
    EXPECT_TRUE(std::filesystem::exists(FilePath()));

    // The name is made once per run.
    log.SetClock([] { return Time(2011, 2, 3, 4, 5, 6); });
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.GetFileName(), "CorvaneLog 2010.01.13-09.45.27.txt");
}

// Two runs started in the same second (two programs on one log folder) must never share
// a file: the second gets its own name with a suffix, and the first file stays untouched.
TEST_F(LogFileTest, AFileOfTheSameNameIsNeverTakenOver) {
    settings.m_bFileExcel = 0;
    // The plain name and the _2 name are taken, so this run gets _3. The second writer below finds
    // _3 taken as well and gets _4.
    WriteFile(dir.File("CorvaneLog 2010.01.13-09.45.27.txt"), "another run\n");
    WriteFile(dir.File("CorvaneLog 2010.01.13-09.45.27_2.txt"), "a third run\n");
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.GetFileName(), "CorvaneLog 2010.01.13-09.45.27_3.txt");
    EXPECT_EQ(log.Write("mine\n"), CLogFile::LOG_OK);
    EXPECT_EQ(ReadFile(FilePath()), "mine\n");
    EXPECT_EQ(ReadFile(dir.File("CorvaneLog 2010.01.13-09.45.27.txt")), "another run\n");
    EXPECT_EQ(ReadFile(dir.File("CorvaneLog 2010.01.13-09.45.27_2.txt")), "a third run\n");

    // Writers of one process each get their own file as well.
    CLogFile second(settings);
    second.SetClock([] { return Time(2010, 1, 13, 9, 45, 27); });
    ASSERT_EQ(second.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(second.GetFileName(), "CorvaneLog 2010.01.13-09.45.27_4.txt");

    // The run's own file is its own: a later connect of the same run goes on in it.
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.GetFileName(), "CorvaneLog 2010.01.13-09.45.27_3.txt");
    log.Write("again\n");
    EXPECT_EQ(ReadFile(FilePath()), "mine\nagain\n");
}

TEST_F(LogFileTest, DiscardRemovesTheRunsFileAndTheNextOpenMakesANewOne) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    log.Write("header\n");
    const std::string first = FilePath();
    // Discard closes the file, deletes the run's own file and forgets its name, so writes fail
    // until Open makes a name again; the same name comes back because that file is gone.
    log.Discard();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.HasFile());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(log.Write("x\n"), CLogFile::LOG_WRITE_ERROR) << "no file to write to";

    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(FilePath(), first) << "the name is free again";

    // A file the run did not make is never removed.
    TempDir other;
    WriteFile(other.File("CorvaneLog 2010.01.13-09.45.27.txt"), "not mine\n");
    // The open fails in the missing folder, so this writer never made the file of the same name in
    // the real folder, and Discard must not delete it.
    settings.m_sLogFilePath = other.Path() + "/missing/";
    CLogFile failed(settings);
    failed.SetClock([] { return Time(2010, 1, 13, 9, 45, 27); });
    EXPECT_EQ(failed.Open(true, false), CLogFile::LOG_WRITE_ERROR);
    settings.m_sLogFilePath = other.Path() + "/";
    failed.Discard();
    EXPECT_EQ(ReadFile(other.File("CorvaneLog 2010.01.13-09.45.27.txt")), "not mine\n");
}

TEST_F(LogFileTest, AFileRemovedOrReplacedIsNoLongerInPlace) {
    settings.m_bFileExcel = 0;
    EXPECT_TRUE(log.IsInPlace()) << "no file yet";
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_TRUE(log.IsInPlace());
    // Writes to a deleted file still succeed: only the check tells.
    std::filesystem::remove(FilePath());
    EXPECT_EQ(log.Write("lost\n"), CLogFile::LOG_OK);
    EXPECT_FALSE(log.IsInPlace());
    WriteFile(FilePath(), "someone else's\n");
    // IsInPlace tells a new file under the same path apart from the one the log opened.
    EXPECT_FALSE(log.IsInPlace()) << "another file under the same name";
}

TEST_F(LogFileTest, TextModeWritesLinesAsGivenAndCsvModeConvertsThem) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.Write(kRadioLine), CLogFile::LOG_OK);
    EXPECT_EQ(ReadFile(FilePath()), kRadioLine);

    TempDir other;
    CSettingsStore csvSettings(other.File("Corvane.ini"), other.Path());
    csvSettings.m_sLogFilePath = other.Path() + "/";
    // This store keeps CSV mode and sets a comma separator, so the name ends in .csv and fields
    // are joined by commas.
    csvSettings.m_sLogValueSeparator = ",";
    CLogFile csv(csvSettings);
    ASSERT_EQ(csv.Open(true, false), CLogFile::LOG_OK);
    EXPECT_NE(csv.GetFileName().find(".csv"), std::string::npos);
    EXPECT_EQ(csv.Write(kRadioLine), CLogFile::LOG_OK);
    EXPECT_EQ(ReadFile(csv.GetFullPath()),
              "1,2010.01.13,09:45:27,123,03,123456,30000000,30,NA,0C,OK,0.000,-1.0000,-1.000,RRT,"
              "\n");
}

TEST_F(LogFileTest, WritingWithoutAFileFails) {
    EXPECT_EQ(log.Write("x\n"), CLogFile::LOG_WRITE_ERROR);
    // Open(false, false) only reopens a name already made, so it fails before the first Open(true,
    // …). A missing folder fails without leaving the log open.
    EXPECT_EQ(log.Open(false, false), CLogFile::LOG_WRITE_ERROR);
    EXPECT_FALSE(log.HasFile());

    settings.m_sLogFilePath = dir.Path() + "/missing/";
    EXPECT_EQ(log.Open(true, false), CLogFile::LOG_WRITE_ERROR);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Write("x\n"), CLogFile::LOG_WRITE_ERROR);
}

TEST_F(LogFileTest, ReopeningAppendsOrTruncates) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    log.Write("one\n");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // Write after Close reopens the same file for appending, so earlier content is kept.
    EXPECT_EQ(log.Write("two\n"), CLogFile::LOG_OK) << "reopens for appending";
    EXPECT_EQ(ReadFile(FilePath()), "one\ntwo\n");

    // Open(false, true) empties the file, and Open(false, false) reopens it without emptying;
    // Open(true, …) below also keeps the run's file and its content.
    ASSERT_EQ(log.Open(false, true), CLogFile::LOG_OK);
    EXPECT_EQ(ReadFile(FilePath()), "");
    log.Write("three\n");
    ASSERT_EQ(log.Open(false, false), CLogFile::LOG_OK);
    log.Write("four\n");
    EXPECT_EQ(ReadFile(FilePath()), "three\nfour\n");

    // A new file of the same run goes on where the old one ended.
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    log.Write("five\n");
    EXPECT_EQ(ReadFile(FilePath()), "three\nfour\nfive\n");
}

TEST_F(LogFileTest, LineCountFollowsLineFeeds) {
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    // The count is the number of line feeds written since the last open: three here, since text
    // without a line feed adds none. Close and every reopen reset it to zero.
    log.Write("a\nb\n\n");
    log.Write("no line feed");
    EXPECT_EQ(log.GetLineCount(), 3);
    log.Close();
    EXPECT_EQ(log.GetLineCount(), 0);
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    log.Write("x\n");
    ASSERT_EQ(log.Open(false, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.GetLineCount(), 0);
}

TEST_F(LogFileTest, CsvMarkerPrecedesLine65521AndLaterWritesReportIt) {
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    std::string block;
    // One write of 65519 lines plus one more brings the count to 65520, still allowed. The next
    // line gets the marker written before it and returns LOG_EXCEL_OVERFLOW, and later lines
    // return the same code without a second marker. That gives 65522 lines and one marker, 65523
    // in all.
    for (int i = 1; i <= 65519; ++i) {
        block += "l|" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(log.Write(block), CLogFile::LOG_OK);
    EXPECT_EQ(log.Write("l|65520\n"), CLogFile::LOG_OK);
    EXPECT_FALSE(log.IsOverflowMarked());
    EXPECT_EQ(log.Write("l|65521\n"), CLogFile::LOG_EXCEL_OVERFLOW);
    EXPECT_TRUE(log.IsOverflowMarked());
    EXPECT_EQ(log.Write("l|65522\n"), CLogFile::LOG_EXCEL_OVERFLOW);

    const std::vector<std::string> lines = Lines(ReadFile(FilePath()));
    ASSERT_EQ(lines.size(), 65523u);
    EXPECT_EQ(lines[65519], "l;65520");
    EXPECT_EQ(lines[65520], "************************EXCEL OVERFLOW***********************");
    EXPECT_EQ(lines[65521], "l;65521");
    EXPECT_EQ(lines[65522], "l;65522") << "the marker is written once";

    // The marker stays for the run, even after the file was emptied.
    ASSERT_EQ(log.Open(false, true), CLogFile::LOG_OK);
    EXPECT_EQ(log.Write("l|1\n"), CLogFile::LOG_EXCEL_OVERFLOW);
    EXPECT_EQ(ReadFile(FilePath()), "l;1\n");
}

TEST_F(LogFileTest, AppendedLinesKeepTheirOrderAndReachTheFileByFlush) {
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.Append("a| 1\n"), CLogFile::LOG_OK);
    EXPECT_EQ(log.Write("b| 2\n"), CLogFile::LOG_OK); // flushes what came before too
    EXPECT_EQ(log.Append("c| 3\n"), CLogFile::LOG_OK);
    EXPECT_EQ(log.Flush(), CLogFile::LOG_OK);
    EXPECT_EQ(ReadFile(FilePath()), "a;1\nb;2\nc;3\n");
    // Appended lines count once they reach the file: three line feeds after the flush.
    EXPECT_EQ(log.GetLineCount(), 3);

    log.Close();
    // Flush with nothing open fails, but Append reopens for appending, as Write does.
    EXPECT_EQ(log.Flush(), CLogFile::LOG_WRITE_ERROR) << "nothing open";
    EXPECT_EQ(log.Append("d\n"), CLogFile::LOG_OK) << "reopens for appending";
    EXPECT_EQ(log.Flush(), CLogFile::LOG_OK);
    EXPECT_EQ(ReadFile(FilePath()), "a;1\nb;2\nc;3\nd\n");
}

TEST_F(LogFileTest, AppendCountsTowardsTheCsvLimit) {
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    // 65520 line feeds bring the count to the limit. The next appended line overflows; the code
    // shows in both Append and Flush, and the marker reaches the file.
    EXPECT_EQ(log.Append(std::string(65520, '\n')), CLogFile::LOG_OK);
    EXPECT_EQ(log.Append("x\n"), CLogFile::LOG_EXCEL_OVERFLOW);
    EXPECT_EQ(log.Flush(), CLogFile::LOG_EXCEL_OVERFLOW);
    EXPECT_NE(ReadFile(FilePath()).find(CLogFile::EXCEL_OVERFLOW_MARKER), std::string::npos);
}

TEST_F(LogFileTest, FailedAppendShowsAtTheLatestInFlush) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // A 1024-byte file-size limit makes the large output fail. SIGXFSZ is ignored so the write
    // returns an error and the process is not stopped. Both the limit and the handler are restored
    // before the check.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    log.Append(std::string(100, 'x') + "\n");
    // The error may surface in Append, if the held output is written at that point, or else in
    // Flush; either counts as reported.
    const int flushed = log.Append(std::string(100000, 'x') + "\n") == CLogFile::LOG_WRITE_ERROR
                            ? CLogFile::LOG_WRITE_ERROR
                            : log.Flush();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(flushed, CLogFile::LOG_WRITE_ERROR);
}

TEST_F(LogFileTest, TextModeHasNoLineLimit) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    std::string block;
    // 70001 lines in text mode bring neither the overflow code nor a marker.
    for (int i = 0; i < 70000; ++i) {
        block += "l\n";
    }
    EXPECT_EQ(log.Write(block), CLogFile::LOG_OK);
    EXPECT_EQ(log.Write("l\n"), CLogFile::LOG_OK);
    EXPECT_FALSE(log.IsOverflowMarked());
    EXPECT_EQ(ReadFile(FilePath()).find('*'), std::string::npos);
}

TEST_F(LogFileTest, FailedWriteIsReported) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = log.Write(std::string(100000, 'x') + "\n");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, CLogFile::LOG_WRITE_ERROR);

    // Reopening clears the failed state.
    ASSERT_EQ(log.Open(false, false), CLogFile::LOG_OK);
    EXPECT_EQ(log.Write("ok\n"), CLogFile::LOG_OK);
}

TEST_F(LogFileTest, CheckFolderFallsBackToTheCurrentDirectory) {
    std::filesystem::current_path(dir.Path());
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::create_directory(dir.File("logs"));
    struct Case {
        std::string setting;
        std::string expected;
    };
    // An empty setting, a missing folder and a regular file all fall back to the working directory
    // with a trailing slash; an existing folder is kept, with a slash added if needed. The setting
    // is rewritten in place, and GetFolder returns the same path.
    const Case cases[] = {
        {"", cwd + "/"},
        {dir.File("missing"), cwd + "/"},
        {dir.File("Corvane.ini"), cwd + "/"},
        {dir.File("logs"), dir.File("logs") + "/"},
        {dir.File("logs") + "/", dir.File("logs") + "/"},
    };
    // The ini file is written after the cases are built but before the loop, so the third case
    // names a regular file, not a missing path.
    WriteFile(dir.File("Corvane.ini"), "");
    for (const Case& c : cases) {
        settings.m_sLogFilePath = c.setting;
        log.CheckFolder();
        EXPECT_EQ(settings.m_sLogFilePath, c.expected) << c.setting;
        EXPECT_EQ(log.GetFolder(), c.expected);
    }
}

TEST_F(LogFileTest, ConcurrentWritesStayWhole) {
    settings.m_bFileExcel = 0;
    ASSERT_EQ(log.Open(true, false), CLogFile::LOG_OK);
    const std::string a = std::string(300, 'a') + "\n";
    const std::string b = std::string(300, 'b') + "\n";
    // Two threads each write 500 lines of 301 bytes. Each line read back must be all a's or all
    // b's, and the count must be exactly 1000, so neither the bytes nor the count may be split
    // between writers.
    auto writer = [this](const std::string& line) {
        for (int i = 0; i < 500; ++i) {
            log.Write(line);
        }
    };
    std::thread first(writer, a);
    std::thread second(writer, b);
    first.join();
    second.join();
    const std::vector<std::string> lines = Lines(ReadFile(FilePath()));
    ASSERT_EQ(lines.size(), 1000u);
    for (const std::string& line : lines) {
        ASSERT_TRUE(line + "\n" == a || line + "\n" == b);
    }
    EXPECT_EQ(log.GetLineCount(), 1000);
}

TEST(LogFileInstance, UsesTheProcessSettings) {
    TempDir dir;
    std::filesystem::current_path(dir.Path());
    // Instance returns one shared object that uses CSettingsStore::Instance, so CheckFolder
    // rewrites that store's path. Both are deleted at the end so later tests start fresh.
    CLogFile& log = CLogFile::Instance();
    EXPECT_EQ(&log, &CLogFile::Instance());
    log.CheckFolder();
    EXPECT_EQ(CSettingsStore::Instance().m_sLogFilePath,
              std::filesystem::current_path().string() + "/")
        << "the default Log folder does not exist";
    CLogFile::DeleteInstance();
    CSettingsStore::DeleteInstance();
}

} // namespace
