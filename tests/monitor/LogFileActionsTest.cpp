/*
 * Checks CLogFileActions, the user-facing commands around the log: creating it with its header,
 * writing the footer, clearing it, choosing the log folder, and opening the log or its folders on
 * the desktop. FakeUi stands in for every dialog. It records each message, question, chooser
 * title, desktop open and window title, and answers with preset values. The fixture's CLogFile
 * runs on a fixed clock so that file names are known in advance, and all paths lie in a temporary
 * directory. Expected texts are compared whole, so any change to a message's wording must be
 * matched here.
 */
#include "monitor/LogFileActions.h"
#include "monitor/OpenFailureText.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using monitor_test::ReadFile;
using monitor_test::TempDir;

namespace {

class FakeUi : public CLogFileUi {
public:
    struct Message {
        std::string text;
        std::string caption;
        Icon icon;
    };

    void ShowMessage(const std::string& text, const std::string& caption, Icon icon) override {
        messages.push_back({text, caption, icon});
    }
    // Questions are recorded with the Question icon in the same record as messages; answerYes
    // decides the reply.
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption, Icon::Question});
        return answerYes;
    }
    std::optional<std::string> ChooseFolder(const std::string& title) override {
        chooserTitles.push_back(title);
        return folderToChoose;
    }
    bool OpenWithDesktop(const std::string& path) override {
        opened.push_back(path);
        return desktopOpens;
    }
    bool OpenInSpreadsheet(const std::string& file, const std::string& folder) override {
        spreadsheet.push_back(file + " in " + folder);
        return desktopOpens;
    }
    void SetMainWindowTitle(const std::string& title) override { titles.push_back(title); }

    bool answerYes = true;
    bool desktopOpens = true; // false: the desktop has no program for the path
    // Left empty, the chooser acts as cancelled, and SetLogPath then returns false and keeps the
    // path.
    std::optional<std::string> folderToChoose;
    std::vector<Message> messages;
    std::vector<Message> questions;
    std::vector<std::string> chooserTitles;
    std::vector<std::string> opened;
    std::vector<std::string> spreadsheet;
    std::vector<std::string> titles;
};

// Text-mode header: a title line, two empty lines, two column-heading lines and a rule of 130
// dashes.
const std::string kTextHeader =
    "File created by Corvane\n\n\n"
    "   No   |    Date    |     Time      |Cho |    ID    |    Data     |Sta |Sub |CHKser|CHKser"
    "| TimeDif | TimeMean |   Dev   |TelType\n"
    "        | [yy:mm:dd] | [hh:mm:ss,ms] |hex |   (hex)  |    (hex)    |tus |tel |(hex) |      "
    "|   [s]   |    [s]   |   [s]   |       \n" +
    std::string(130, '-') + "\n";

class LogFileActionsTest : public testing::Test {
protected:
    // Both the log and the statistics paths point into the temporary directory, and the clock is
    // fixed, so every file name ends in the same timestamp.
    void SetUp() override {
        settings.m_sLogFilePath = dir.Path() + "/";
        settings.m_sStatFilePath = dir.Path() + "/stat";
        log.SetClock([] {
            SYSTEMTIME t;
            t.wYear = 2010;
            t.wMonth = 1;
            t.wDay = 13;
            t.wHour = 9;
            t.wMinute = 45;
            t.wSecond = 27;
            return t;
        });
    }

    TempDir dir;
    // Members are built in declaration order, and each one refers to those above it: settings to
    // dir, log to settings, actions to log, settings and ui.
    CSettingsStore settings{dir.File("Corvane.ini"), dir.Path()};
    CLogFile log{settings};
    FakeUi ui;
    CLogFileActions actions{log, settings, ui, "Corvane"};
};

TEST(LogFileTexts, HeaderInBothModes) {
    EXPECT_EQ(CLogFileActions::HeaderText("Corvane", false), kTextHeader);
    // The CSV header has its own heading lines with bars and blanks; CreateLogFile then converts
    // it like any data line, as the next test shows.
    EXPECT_EQ(CLogFileActions::HeaderText("Corvane", true),
              "File created by Corvane\n\n\n"
              "No |Date |Time |Milisec |Choice Idx|ID |Data |Status |Subtel |CHKser |CHKser "
              "|TimeDif |TimeMean |Dev | TelType\n"
              " |[yy:mm:dd]|[hh:mm:ss]|[ms]|(hex)|(hex)|(hex)|(hex)|(dec)|(hex)||[s]|[s]|[s]||\n");
}

TEST(LogFileTexts, FooterIndentsCommentLinesUnderTheFirst) {
    // The indent is as wide as the "Comments … : " label, so later comment lines start under the
    // first one.
    const std::string indent(26, ' ');
    const std::string expected = "\nReceiver Type           : Transceiver/Receiver\n"
                                 "Com port                : /dev/ttyUSB0\n"
                                 "Filter: off\n"
                                 "Comments                : first line\n" +
                                 indent + "second line\n\n";
    EXPECT_EQ(CLogFileActions::FooterText("Transceiver/Receiver", "/dev/ttyUSB0", "Filter: off",
                                          "first line\nsecond line"),
              expected);
    // A \r\n line break gives the same footer as \n. IndentComment below also breaks on a lone \r
    // and indents empty lines, and it leaves an empty comment empty.
    EXPECT_EQ(CLogFileActions::FooterText("Transceiver/Receiver", "/dev/ttyUSB0", "Filter: off",
                                          "first line\r\nsecond line"),
              expected);
    EXPECT_EQ(CLogFileActions::IndentComment("a\rb\n\nc"),
              "a\n" + indent + "b\n" + indent + "\n" + indent + "c");
    EXPECT_EQ(CLogFileActions::IndentComment(""), "");
}

TEST_F(LogFileActionsTest, CreateLogFileWritesTheHeader) {
    // Zero selects text mode and a .txt name; tests that leave the setting alone get CSV mode and
    // a .csv name.
    settings.m_bFileExcel = 0;
    ASSERT_TRUE(actions.CreateLogFile());
    EXPECT_EQ(ReadFile(log.GetFullPath()), kTextHeader);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LogFileActionsTest, CsvHeaderIsConvertedLikeEveryLine) {
    ASSERT_TRUE(actions.CreateLogFile());
    // The CSV conversion removes every blank, including those inside the title, and turns each bar
    // into a semicolon.
    EXPECT_EQ(ReadFile(log.GetFullPath()),
              "FilecreatedbyCorvane\n\n\n"
              "No;Date;Time;Milisec;ChoiceIdx;ID;Data;Status;Subtel;CHKser;CHKser;TimeDif;TimeMean;"
              "Dev;TelType\n"
              ";[yy:mm:dd];[hh:mm:ss];[ms];(hex);(hex);(hex);(hex);(dec);(hex);;[s];[s];[s];;\n");
}

TEST_F(LogFileActionsTest, CreateLogFileFailureNamesTheFile) {
    // With the folder missing, creating the log fails. The message names the full intended path
    // and ends with the system's reason for the failed open.
    settings.m_sLogFilePath = dir.Path() + "/missing/";
    EXPECT_FALSE(actions.CreateLogFile());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "CRITICAL ERROR: Problem with initializing log file '" +
                                       dir.Path() +
                                       "/missing/CorvaneLog 2010.01.13-09.45.27.csv'!\nFailed "
                                       "to start receiving. Try to change the Log file path."
                                       "\nReason: No such file or directory");
    EXPECT_EQ(ui.messages[0].caption, "CRITICAL ERROR MODUL LOG");
    EXPECT_EQ(ui.messages[0].icon, CLogFileUi::Icon::Warning);
}

TEST_F(LogFileActionsTest, FooterFailureShowsItsMessage) {
    settings.m_bFileExcel = 0;
    ASSERT_TRUE(actions.CreateLogFile());
    EXPECT_EQ(actions.WriteFooter("Transceiver/Receiver", "/dev/ttyS0", "", "note"),
              CLogFile::LOG_OK);
    EXPECT_NE(ReadFile(log.GetFullPath()).find("Comments                : note\n\n"),
              std::string::npos);

    log.Close();
    std::filesystem::remove(log.GetFullPath());
    // A directory in the file's place makes the reopen for the footer fail, so WriteFooter returns
    // LOG_WRITE_ERROR and shows exactly one message.
    std::filesystem::create_directory(log.GetFullPath()); // the file can no longer be opened
    EXPECT_EQ(actions.WriteFooter("Transceiver/Receiver", "/dev/ttyS0", "", "note"),
              CLogFile::LOG_WRITE_ERROR);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "CRITICAL ERROR: Log file '" + dir.Path() +
                                       "/CorvaneLog 2010.01.13-09.45.27.txt' can't be opened! "
                                       "The comment's couldn't be saved.");
    EXPECT_EQ(ui.messages[0].caption, "CRITICAL ERROR MODUL LOG");
}

TEST_F(LogFileActionsTest, ClearLogFileAsksThenRewritesTheHeader) {
    settings.m_bFileExcel = 0;
    // Without a file there is nothing to clear: NoFile is returned and no question is asked.
    EXPECT_EQ(actions.ClearLogFile(CLogFileActions::ClearQuestion::LogFile),
              CLogFileActions::ClearResult::NoFile);
    EXPECT_TRUE(ui.questions.empty());

    ASSERT_TRUE(actions.CreateLogFile());
    log.Write("line\n");
    // A "no" answer leaves the content as it was; a "yes" rewrites the file with only the header.
    // ClearQuestion selects which of the two wordings is asked.
    ui.answerYes = false;
    EXPECT_EQ(actions.ClearLogFile(CLogFileActions::ClearQuestion::LogFile),
              CLogFileActions::ClearResult::Declined);
    EXPECT_EQ(ReadFile(log.GetFullPath()), kTextHeader + "line\n");

    ui.answerYes = true;
    EXPECT_EQ(actions.ClearLogFile(CLogFileActions::ClearQuestion::All),
              CLogFileActions::ClearResult::Cleared);
    EXPECT_EQ(ReadFile(log.GetFullPath()), kTextHeader);

    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0].text, "Are you sure yo want to clear the LOG file?\nThe statistical "
                                    "window and the log window will stay intact.");
    EXPECT_EQ(ui.questions[1].text,
              "Log window and Statistical window is cleared.\nDo you want to clear ALSO the LOG "
              "file?");
    EXPECT_EQ(ui.questions[0].caption, "CORVANE QUESTION");
    EXPECT_EQ(ui.questions[1].caption, "CORVANE QUESTION");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LogFileActionsTest, ClearLogFileFailureShowsTheInitMessage) {
    ASSERT_TRUE(actions.CreateLogFile());
    log.Close();
    std::filesystem::remove(log.GetFullPath());
    // Same directory trick: rewriting the header fails, and the message begins like the creation
    // failure and ends with the reason "Is a directory".
    std::filesystem::create_directory(log.GetFullPath());
    EXPECT_EQ(actions.ClearLogFile(CLogFileActions::ClearQuestion::LogFile),
              CLogFileActions::ClearResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("CRITICAL ERROR: Problem with initializing log file '", 0),
              0u);
    EXPECT_NE(ui.messages[0].text.find("Log file path.\nReason: Is a directory"), std::string::npos)
        << ui.messages[0].text;
}

TEST_F(LogFileActionsTest, SetLogPathTakesTheChosenFolder) {
    // Cancelling the chooser returns false and keeps the path, but the chooser has still been
    // shown once with this title.
    EXPECT_FALSE(actions.SetLogPath());
    EXPECT_EQ(settings.m_sLogFilePath, dir.Path() + "/");
    ASSERT_EQ(ui.chooserTitles.size(), 1u);
    EXPECT_EQ(ui.chooserTitles[0], "All Folders Automatically Recursed.");

    const std::string logs = dir.File("logs");
    std::filesystem::create_directory(logs);
    ui.folderToChoose = logs;
    ASSERT_TRUE(actions.CreateLogFile());
    const std::string oldFile = log.GetFullPath();
    // Choosing a folder changes the path and the working directory and shows the new path in the
    // window title. The open log file is not moved, and writes still reach the old file, converted
    // to CSV.
    ASSERT_TRUE(actions.SetLogPath());
    EXPECT_EQ(settings.m_sLogFilePath, logs + "/");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), logs));
    ASSERT_EQ(ui.titles.size(), 1u);
    EXPECT_EQ(ui.titles[0], "Corvane - " + logs + "/CorvaneLog 2010.01.13-09.45.27.csv");
    EXPECT_EQ(log.Write("still the old file\n"), CLogFile::LOG_OK);
    EXPECT_NE(ReadFile(oldFile).find("stilltheoldfile"), std::string::npos);
}

TEST_F(LogFileActionsTest, ChosenFolderThatVanishedFallsBackToTheCurrentDirectory) {
    // A chosen folder that does not exist falls back to the working directory, with a trailing
    // slash.
    ui.folderToChoose = dir.File("gone");
    std::filesystem::current_path(dir.Path());
    ASSERT_TRUE(actions.SetLogPath());
    EXPECT_EQ(settings.m_sLogFilePath, std::filesystem::current_path().string() + "/");
}

TEST_F(LogFileActionsTest, ViewAndOpenGoThroughTheDesktop) {
    // Without a file, ViewCurrentLogFile returns false. In CSV mode it passes the file and its
    // folder to OpenInSpreadsheet; in text mode it passes the file to OpenWithDesktop.
    EXPECT_FALSE(actions.ViewCurrentLogFile()) << "no file yet";
    ASSERT_TRUE(actions.CreateLogFile());
    EXPECT_TRUE(actions.ViewCurrentLogFile());
    ASSERT_EQ(ui.spreadsheet.size(), 1u);
    EXPECT_EQ(ui.spreadsheet[0], log.GetFullPath() + " in " + dir.Path() + "/");

    settings.m_bFileExcel = 0;
    EXPECT_TRUE(actions.ViewCurrentLogFile());
    // The statistics folder is created first, since a missing one is reported instead of being
    // opened.
    std::filesystem::create_directory(dir.Path() + "/stat");
    EXPECT_TRUE(actions.OpenLogFolder());
    EXPECT_TRUE(actions.OpenStatFolder());
    EXPECT_EQ(ui.opened, (std::vector<std::string>{log.GetFullPath(), dir.Path() + "/",
                                                   dir.Path() + "/stat"}));
}

// One failing desktop open per row: the mode, whether the target exists, the command to call
// through a member pointer, and the parts its message must contain.
struct SOpenFailureCase {
    const char* name;
    bool csv;
    bool exists;                     // the file or folder is there
    bool (CLogFileActions::*open)(); // the command
    const char* pathLabel;           // "File" or "Folder"
    const char* expectedStart;       // what failed
    const char* expectedHint;        // what to do
};

const SOpenFailureCase kOpenFailures[] = {
    {"text log file, no handler", false, true, &CLogFileActions::ViewCurrentLogFile, "File",
     "The log file could not be opened: the desktop has no program to open it.",
     "Open the file by hand with a text editor."},
    {"CSV log file, no handler", true, true, &CLogFileActions::ViewCurrentLogFile, "File",
     "The log file could not be opened: the desktop has no program to open it.",
     "Open the file by hand with a spreadsheet program or a text editor."},
    {"log file deleted", false, false, &CLogFileActions::ViewCurrentLogFile, "File",
     "The log file cannot be opened: it does not exist.", "moved, renamed or deleted"},
    {"log folder, no handler", false, true, &CLogFileActions::OpenLogFolder, "Folder",
     "The log folder could not be opened: the desktop has no program to open it.",
     "Open the folder by hand in a file manager or a terminal."},
    {"statistics folder, no handler", false, true, &CLogFileActions::OpenStatFolder, "Folder",
     "The statistics folder could not be opened: the desktop has no program to open it.",
     "Open the folder by hand in a file manager or a terminal."},
    {"statistics folder missing", false, false, &CLogFileActions::OpenStatFolder, "Folder",
     "The statistics folder cannot be opened: it does not exist.", "moved, renamed or deleted"},
};

TEST_F(LogFileActionsTest, DesktopOpenFailuresSayWhatFailedWhereAndWhatToDo) {
    for (const SOpenFailureCase& c : kOpenFailures) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, log, UI and actions, so no file or recorded call
        // carries over; with desktopOpens false, every desktop call fails.
        TempDir folder;
        settings.m_bFileExcel = c.csv ? 1 : 0;
        settings.m_sLogFilePath = folder.Path() + "/";
        settings.m_sStatFilePath = folder.Path() + "/stat";
        CLogFile caseLog{settings};
        FakeUi caseUi;
        caseUi.desktopOpens = false;
        CLogFileActions caseActions{caseLog, settings, caseUi, "Corvane"};
        ASSERT_TRUE(caseActions.CreateLogFile());
        caseLog.Close();

        std::string path;
        // The path the message must name depends on the command: the log file (removed for the
        // deleted case), the log folder (always there), or the statistics folder (created only
        // when it should exist).
        if (c.open == &CLogFileActions::ViewCurrentLogFile) {
            path = caseLog.GetFullPath();
            if (!c.exists) {
                std::filesystem::remove(path);
            }
        } else if (c.open == &CLogFileActions::OpenLogFolder) {
            path = settings.m_sLogFilePath;
        } else {
            path = settings.m_sStatFilePath;
            if (c.exists) {
                std::filesystem::create_directory(path);
            }
        }

        EXPECT_FALSE((caseActions.*c.open)());
        // The desktop is only asked about what is there.
        EXPECT_EQ(caseUi.opened.size() + caseUi.spreadsheet.size(), c.exists ? 1u : 0u);
        ASSERT_EQ(caseUi.messages.size(), 1u);
        const FakeUi::Message& message = caseUi.messages[0];
        // An empty caption is expected, not the program's name.
        EXPECT_EQ(message.caption, "") << "the program's name";
        EXPECT_EQ(message.icon, CLogFileUi::Icon::Warning);
        EXPECT_EQ(message.text.rfind(c.expectedStart, 0), 0u) << message.text;
        // The path stands on its own line between empty lines, after "File: " or "Folder: ".
        EXPECT_NE(message.text.find("\n\n" + std::string(c.pathLabel) + ": " + path + "\n\n"),
                  std::string::npos)
            << message.text;
        EXPECT_NE(message.text.find(c.expectedHint), std::string::npos) << message.text;
    }
}

TEST(OpenFailureText, NamesTheDesktopsOpenActionAndWhatItNeeds) {
    // NoHandler writes what failed, then the path line, then the hint to open the target by hand
    // and what the desktop's open action needs; the folder kind asks for a file manager in place
    // of a program for the file type.
    EXPECT_EQ(COpenFailureText::NoHandler("log file", "/home/u/Log/CorvaneLog.txt",
                                          COpenFailureText::EKind::TextFile),
              "The log file could not be opened: the desktop has no program to open it.\n\n"
              "File: /home/u/Log/CorvaneLog.txt\n\n"
              "Open the file by hand with a text editor. To have Corvane open it, the desktop's "
              "\"open\" action must work: it needs xdg-open (Debian package xdg-utils) and a "
              "program chosen for this kind of file.");
    EXPECT_NE(COpenFailureText::NoHandler("log folder", "/x", COpenFailureText::EKind::Folder)
                  .find("a file manager chosen for folders."),
              std::string::npos);
}

} // namespace
