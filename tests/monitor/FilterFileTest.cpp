/*
 * Tests CFilterFile, which saves and loads the 100-line telegram filter table as text. The file
 * holds a <<CorvaneFilter>> marker, the mode word "block" or "allow", then four words per filter
 * line, with "x" for an empty cell. File paths come from FakeDialogs, whose queued choices and
 * answers are used in order and whose requests, questions and messages are recorded for the
 * checks. A successful save or load moves the start folder to the folder of the chosen file. A
 * cancelled or refused load leaves the table, the filter and the mode as they were.
 */
#include "monitor/FilterFile.h"
#include "support/MonitorFakes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

using monitor::CFilterFile;
using monitor::CFilterTable;
using monitor::CTelegramFilter;
using monitor::FILTER_COL_CHOICE;
using monitor::FILTER_COL_DATA;
using monitor::FILTER_COL_ID;
using monitor::FILTER_COL_STATUS;
using monitor::FilterFileStatus;
using monitortest::FakeDialogs;
using monitortest::TempFolder;

namespace {

// The body of a filter file: `lines` as given, the remaining of the 100 lines empty.
std::string FileText(const std::string& mode, std::vector<std::string> lines = {}) {
    std::string text = "<<CorvaneFilter>>\n\n" + mode + "\n\n";
    // Pads the text to 100 filter lines using the all-empty line; every line ends with a space
    // after its fourth word.
    lines.resize(100, "x x x x ");
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class FilterFileTest : public testing::Test {
protected:
    TempFolder folder;
    CTelegramFilter filter;
    FakeDialogs dialogs;
    // The table edits the filter it was built on, so tests can check both the cell texts and the
    // filter entries.
    CFilterTable table{filter, dialogs};
    // This start folder is handed to the dialogs; Save and Load replace it with the folder of the
    // chosen file.
    std::string filterFolder = "/start";

    bool LoadFile(const std::string& path) {
        // Queues the path as the answer to the next file dialog before Load asks for one.
        dialogs.choices.push_back(path);
        return CFilterFile::Load(table, dialogs, filterFolder);
    }
};

TEST_F(FilterFileTest, FormatHasMarkerModeAndOneLinePerFilterLine) {
    table.SetBlockMode(true);
    table.EditCell(0, FILTER_COL_DATA, "0x1234");
    table.EditCell(0, FILTER_COL_STATUS, "30");
    table.EditCell(2, FILTER_COL_ID, "ab");
    // Data is the first word, id the second and status the fourth. A cell typed without a prefix
    // gains "0x": "30" becomes "0x30" and "ab" becomes "0xab".
    EXPECT_EQ(CFilterFile::Format(table),
              FileText("block", {"0x1234 x x 0x30 ", "x x x x ", "x 0xab x x "}));
}

TEST_F(FilterFileTest, SavedFileLoadsBackTheSameTable) {
    table.SetBlockMode(true);
    table.EditCell(0, FILTER_COL_ID, "0x12345678");
    table.EditCell(0, FILTER_COL_STATUS, "0x30");
    table.EditCell(42, FILTER_COL_CHOICE, "0x3");
    // Values at the first line, a middle line and the last line (99), including the largest 32-bit
    // data value.
    table.EditCell(99, FILTER_COL_DATA, "0xFFFFFFFF");
    dialogs.choices.push_back(folder.File("Filter.txt"));
    ASSERT_TRUE(CFilterFile::Save(table, dialogs, filterFolder));
    // After saving, the start folder becomes the folder that holds the saved file.
    EXPECT_EQ(filterFolder, folder.Path());
    EXPECT_EQ(dialogs.requests[0].kind, monitor::FileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.requests[0].fileName, "Filter");
    EXPECT_EQ(dialogs.requests[0].filter, "Textdataien (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(dialogs.requests[0].startFolder, "/start");

    CTelegramFilter loadedFilter;
    CFilterTable loaded(loadedFilter, dialogs);
    dialogs.choices.push_back(folder.File("Filter.txt"));
    ASSERT_TRUE(CFilterFile::Load(loaded, dialogs, filterFolder));
    EXPECT_EQ(loaded.Cells(), table.Cells());
    EXPECT_TRUE(loaded.IsBlockMode());
    EXPECT_TRUE(loaded.IsFilterEnabled());
    EXPECT_TRUE(loaded.IsEnableButtonEnabled());
    EXPECT_EQ(loaded.EnableButtonCaption(), "Disable filter");
    // Besides the cell texts, the filter entries must agree in both their values and their enable
    // flags.
    for (int line : {0, 42, 99}) {
        const auto& a = filter.Entry(line);
        const auto& b = loadedFilter.Entry(line);
        EXPECT_EQ(std::tie(a.m_id, a.m_org, a.m_data, a.m_status, a.m_bId, a.m_bOrg, a.m_bData,
                           a.m_bStatus),
                  std::tie(b.m_id, b.m_org, b.m_data, b.m_status, b.m_bId, b.m_bOrg, b.m_bData,
                           b.m_bStatus))
            << "line " << line;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FilterFileTest, ExistingFileIsOverwrittenOnlyAfterYes) {
    const std::string path = folder.Write("Old.txt", "keep me");
    // Both file dialogs pick the same path. The first overwrite question is answered No, which
    // reopens the dialog, and the second is answered Yes.
    dialogs.choices = {path, path};
    dialogs.answers = {false, true};
    table.EditCell(0, FILTER_COL_ID, "0x1");
    ASSERT_TRUE(CFilterFile::Save(table, dialogs, filterFolder));
    EXPECT_EQ(dialogs.requests.size(), 2u) << "No shows the dialog again";
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0], "CRITICAL ERROR: Filter file '" + path +
                                        "' already exists!\nDo you want to overwrite it?");
    // The old content "keep me" is replaced by the formatted table.
    EXPECT_EQ(TempFolder::Read(path), CFilterFile::Format(table));
}

TEST_F(FilterFileTest, CancelledSaveWritesNothing) {
    // With no choice queued the dialog counts as cancelled: Save returns false, the folder stays
    // "/start" and no message is shown.
    EXPECT_FALSE(CFilterFile::Save(table, dialogs, filterFolder));
    EXPECT_EQ(filterFolder, "/start");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FilterFileTest, FileThatCannotBeCreatedIsReported) {
    // The folder "missing" does not exist, so the file cannot be created.
    const std::string path = folder.File("missing/Filter.txt");
    dialogs.choices.push_back(path);
    EXPECT_FALSE(CFilterFile::Save(table, dialogs, filterFolder));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "CRITICAL ERROR: Problem with opening filter file '" +
                                            path + "'!\nFilter file can't be created.");
    EXPECT_EQ(dialogs.messages[0].caption, "CRITICAL ERROR CORVANE VIEW");
}

TEST_F(FilterFileTest, CancelledLoadKeepsTheCurrentFilter) {
    table.EditCell(0, FILTER_COL_ID, "0x1");
    EXPECT_FALSE(CFilterFile::Load(table, dialogs, filterFolder));
    EXPECT_EQ(table.Cell(0, FILTER_COL_ID), "0x1");
    EXPECT_TRUE(table.IsFilterEnabled());
    EXPECT_EQ(filterFolder, "/start");
}

TEST_F(FilterFileTest, LoadReplacesTheCurrentFilter) {
    table.EditCell(7, FILTER_COL_ID, "0x1");
    const std::string path = folder.Write("f.txt", FileText("allow", {"x 0x2 x x "}));
    ASSERT_TRUE(LoadFile(path));
    EXPECT_EQ(table.Cell(7, FILTER_COL_ID), "");
    EXPECT_EQ(table.Cell(0, FILTER_COL_ID), "0x2");
    EXPECT_FALSE(table.IsBlockMode());
    EXPECT_EQ(filterFolder, folder.Path());
}

TEST_F(FilterFileTest, WordsMayBeSplitByAnyWhiteSpace) {
    // "0x5" plus 399 "x" words make the 400 words of 100 lines; every third separator is CRLF and
    // the others are spaces around a tab.
    std::string text = "<<CorvaneFilter>> block\t0x5";
    for (int i = 1; i < 400; ++i)
        text += (i % 3 == 0) ? "\r\nx" : " \t x";
    ASSERT_TRUE(LoadFile(folder.Write("f.txt", text)));
    EXPECT_EQ(table.Cell(0, FILTER_COL_DATA), "0x5");
    EXPECT_TRUE(table.IsBlockMode());
}

TEST_F(FilterFileTest, InvalidHexWordIsShownWithoutEffect) {
    const std::string path =
        folder.Write("f.txt", FileText("allow", {"0xZZ 0x12 x x ", "x 12345 x 0x100000000 "}));
    ASSERT_TRUE(LoadFile(path));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // The file's lines: marker, empty, mode, empty, then one per filter line.
    EXPECT_EQ(dialogs.messages[0].text,
              "The filter file contains invalid hex value!\n'" + path + "', line 5: '0xZZ'");
    EXPECT_EQ(dialogs.messages[1].text,
              "The filter file contains invalid hex value!\n'" + path + "', line 6: '0x100000000'");
    EXPECT_EQ(table.Cell(0, FILTER_COL_DATA), "0xZZ");
    // A word that cannot be read stays as the cell text but leaves its enable flag at 0, while the
    // valid 0x12 on the same line sets m_bId.
    EXPECT_EQ(filter.Entry(0).m_bData, 0);
    EXPECT_EQ(filter.Entry(0).m_bId, 1);
    EXPECT_EQ(table.Cell(1, FILTER_COL_ID), "12345") << "hex without prefix is read as is";
    EXPECT_EQ(filter.Entry(1).m_id, 0x12345u);
    EXPECT_EQ(table.Cell(1, FILTER_COL_STATUS), "0x100000000");
    // 0x100000000 exceeds 0xFFFFFFFF, so its status is not enabled.
    EXPECT_EQ(filter.Entry(1).m_bStatus, 0);
}

struct BadFileCase {
    const char* name;
    std::string text;
    bool openMessage; // the "can't be read" message, else the format message
};

class FilterFileRefusedTest : public FilterFileTest,
                              public testing::WithParamInterface<BadFileCase> {};

TEST_P(FilterFileRefusedTest, LeavesTheCurrentFilterAlone) {
    table.SetBlockMode(true);
    table.EditCell(3, FILTER_COL_ID, "0x77");
    const std::string path = folder.Write("bad.txt", GetParam().text);
    EXPECT_FALSE(LoadFile(path));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    if (GetParam().openMessage) {
        EXPECT_EQ(dialogs.messages[0].text, "CRITICAL ERROR: Problem with opening filter file '" +
                                                path + "'!\nFilters can't be read.");
        EXPECT_EQ(dialogs.messages[0].caption, "CRITICAL ERROR CORVANE VIEW");
    } else {
        EXPECT_EQ(dialogs.messages[0].text, "File doesn't have the needed format.");
    }
    EXPECT_EQ(table.Cell(3, FILTER_COL_ID), "0x77");
    EXPECT_TRUE(table.IsBlockMode());
    EXPECT_TRUE(table.IsFilterEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FilterFileRefusedTest,
    testing::Values(BadFileCase{"Empty", "", true},
                    BadFileCase{"WrongMarker", "<<OtherFilter>>\n\nallow\n\n", true},
                    BadFileCase{"Binary", std::string("\0\1\2\3\xff", 5), true},
                    BadFileCase{"CapitalMode", FileText("Allow"), false},
                    BadFileCase{"MissingMode", "<<CorvaneFilter>>\n", false},
                    BadFileCase{"Truncated", FileText("allow").substr(0, 200), false}),
    [](const testing::TestParamInfo<BadFileCase>& p) { return p.param.name; });

TEST_F(FilterFileTest, MissingFileOrFolderIsReported) {
    // Both a file that does not exist and a path naming a folder give the "can't be read" message.
    for (const std::string& path : {folder.File("none.txt"), folder.Path()}) {
        // Messages are cleared for each path, so each pass expects exactly one message of its own.
        dialogs.messages.clear();
        EXPECT_FALSE(LoadFile(path));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "CRITICAL ERROR: Problem with opening filter file '" +
                                                path + "'!\nFilters can't be read.");
    }
}

TEST(FilterFileParse, ExtraWordsAfterTheTableAreIgnored) {
    std::istringstream in(FileText("allow") + "trailing words\n");
    const auto content = CFilterFile::Parse(in);
    EXPECT_EQ(content.status, FilterFileStatus::Ok);
    // The trailing words are not read into any cell, so the last line's fourth cell stays empty.
    EXPECT_EQ(content.cells[99][3], "");
}

} // namespace
