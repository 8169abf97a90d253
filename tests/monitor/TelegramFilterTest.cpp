/*
 * Checks how telegrams are let through by CTelegramFilter, how hex text is read, and how
 * CFilterTable edits the filter as a grid of text cells. A typed cell is normalised by
 * NormaliseTypedHex, read by ParseHexText and stored with SetCriterion into the filter line that
 * Passes then checks. Criteria on one line must all hold, any one line may match, and block mode
 * inverts the result. CFilterTable also keeps the filter switched on or off as criteria come and
 * go, drives the enable button, reports refused text through FakeDialogs and describes the lines
 * for the log file.
 */
#include "monitor/TelegramFilter.h"
#include "monitor/FilterTable.h"
#include "monitor/HexText.h"
#include "support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <vector>

using monitor::CFilterTable;
using monitor::CTelegramFilter;
using monitor::FILTER_COL_CHOICE;
using monitor::FILTER_COL_DATA;
using monitor::FILTER_COL_ID;
using monitor::FILTER_COL_STATUS;
using monitor::HexTextKind;
using monitortest::FakeDialogs;
using monitortest::Radio;

namespace {

// A value for one column of one filter line.
struct Criterion {
    int line;
    int column;
    DWORD value;
};

// name also serves as the googletest case name.
struct PassCase {
    const char* name;
    bool block;
    std::vector<Criterion> criteria;
    TelegramStructure::BasicTelegram telegram;
    bool passes;
};

class FilterPassTest : public testing::TestWithParam<PassCase> {};

// The filter is switched on first, since a filter that is not enabled lets every telegram through.
TEST_P(FilterPassTest, DecidesByModeAndCriteria) {
    const PassCase& c = GetParam();
    CTelegramFilter filter;
    filter.m_bEnabled = 1;
    filter.m_bBlock = c.block ? 1 : 0;
    for (const Criterion& k : c.criteria)
        filter.SetCriterion(k.line, k.column, k.value, true);
    EXPECT_EQ(filter.Passes(c.telegram), c.passes);
}

// Both telegrams share choice, status and data and differ only in their ID.
const auto kSender = Radio(0x12345678, 7, 0x00, 0x0A0B0C0D, 0);
const auto kOther = Radio(0x00000099, 7, 0x00, 0x0A0B0C0D, 0);

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterPassTest,
    testing::Values(
        PassCase{"AllowMatchingId", false, {{0, FILTER_COL_ID, 0x12345678}}, kSender, true},
        PassCase{"AllowOtherId", false, {{0, FILTER_COL_ID, 0x12345678}}, kOther, false},
        PassCase{"BlockMatchingId", true, {{0, FILTER_COL_ID, 0x12345678}}, kSender, false},
        PassCase{"BlockOtherId", true, {{0, FILTER_COL_ID, 0x12345678}}, kOther, true},
        PassCase{"AllLineCriteriaMustHold",
                 false,
                 {{3, FILTER_COL_ID, 0x12345678}, {3, FILTER_COL_STATUS, 0x30}},
                 kSender,
                 false},
        PassCase{"IdAndStatusBothEqual",
                 false,
                 {{3, FILTER_COL_ID, 0x12345678}, {3, FILTER_COL_STATUS, 0x30}},
                 Radio(0x12345678, 5, 0x30, 0, 0),
                 true},
        PassCase{"AnyLineMayMatch",
                 false,
                 {{0, FILTER_COL_ID, 0x1}, {99, FILTER_COL_ID, 0x99}},
                 kOther,
                 true},
        PassCase{"Data", false, {{0, FILTER_COL_DATA, 0x0A0B0C0D}}, kSender, true},
        PassCase{"DataWithTopBitSet",
                 false,
                 {{0, FILTER_COL_DATA, 0x80000000}},
                 Radio(0x1, 7, 0, 0x80000000, 0),
                 true},
        PassCase{
            "ChoiceIndex", false, {{0, FILTER_COL_CHOICE, 3}}, Radio(0x1, 3, 0x30, 0, 0), true},
        PassCase{
            "OrgAbove0xFFNeverMatches", false, {{0, FILTER_COL_CHOICE, 0x107}}, kSender, false},
        PassCase{"EmptyAllowTablePassesNothing", false, {}, kSender, false},
        PassCase{"EmptyBlockTablePassesAll", true, {}, kSender, true}),
    [](const testing::TestParamInfo<PassCase>& p) { return p.param.name; });

// m_bEnabled is never set here, so even a non-matching ID passes.
TEST(TelegramFilter, DisabledFilterPassesEverything) {
    CTelegramFilter filter;
    filter.SetCriterion(0, FILTER_COL_ID, 0x1, true);
    EXPECT_TRUE(filter.Passes(kOther));
}

TEST(TelegramFilter, SetCriterionTellsWhenTheTableBecameEmpty) {
    CTelegramFilter filter;
    EXPECT_FALSE(filter.SetCriterion(5, FILTER_COL_ID, 0x1, true));
    EXPECT_FALSE(filter.SetCriterion(7, FILTER_COL_DATA, 0x2, true));
    EXPECT_FALSE(filter.SetCriterion(5, FILTER_COL_ID, 0, false));
    EXPECT_TRUE(filter.SetCriterion(7, FILTER_COL_DATA, 0, false));
    EXPECT_TRUE(filter.IsEmpty());
    EXPECT_TRUE(filter.SetCriterion(100, FILTER_COL_ID, 1, true)) << "out of range changes nothing";
    EXPECT_TRUE(filter.SetCriterion(0, 0, 1, true));
}

struct HexCase {
    const char* text;
    HexTextKind kind;
    DWORD value;
};

class HexTextTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexTextTest, Reads) {
    const auto hex = monitor::ParseHexText(GetParam().text);
    EXPECT_EQ(hex.kind, GetParam().kind);
    EXPECT_EQ(hex.value, GetParam().value);
}

// The prefix may be 0x or 0X and is optional, digits may be upper or lower case, and leading zeros
// do not count towards the 32 bits. 0x100000000 needs 33 bits and is invalid, and a lone prefix
// counts as empty.
INSTANTIATE_TEST_SUITE_P(Texts, HexTextTest,
                         testing::Values(HexCase{"0x1234", HexTextKind::Value, 0x1234},
                                         HexCase{"0XaBc", HexTextKind::Value, 0xABC},
                                         HexCase{"ff", HexTextKind::Value, 0xFF},
                                         HexCase{"0xFFFFFFFF", HexTextKind::Value, 0xFFFFFFFF},
                                         HexCase{"0x0000000012", HexTextKind::Value, 0x12},
                                         HexCase{"0x100000000", HexTextKind::Invalid, 0},
                                         HexCase{"0x12G", HexTextKind::Invalid, 0},
                                         HexCase{"0x-1", HexTextKind::Invalid, 0},
                                         HexCase{"0x0x1", HexTextKind::Invalid, 0},
                                         HexCase{"0x", HexTextKind::Empty, 0},
                                         HexCase{"", HexTextKind::Empty, 0}));

// Blanks are removed anywhere and 0x is put in front unless the text already starts with a
// lower-case 0x; an all-blank text stays empty and gets no prefix.
TEST(HexText, TypedTextGetsBlanksRemovedAndPrefix) {
    EXPECT_EQ(monitor::NormaliseTypedHex("12 34"), "0x1234");
    EXPECT_EQ(monitor::NormaliseTypedHex(" 0x 5 "), "0x5");
    EXPECT_EQ(monitor::NormaliseTypedHex("0X12"), "0x0X12") << "only a lower-case 0x counts";
    EXPECT_EQ(monitor::NormaliseTypedHex("   "), "");
}

class FilterTableTest : public testing::Test {
protected:
    CTelegramFilter filter;
    FakeDialogs dialogs;
    // The table works on the fixture's filter, so tests can check the table's cells and the
    // filter's entries side by side.
    CFilterTable table{filter, dialogs};
};

TEST_F(FilterTableTest, StartsEmptyInAllowModeWithTheButtonOff) {
    EXPECT_FALSE(table.IsBlockMode());
    EXPECT_FALSE(table.IsFilterEnabled());
    EXPECT_FALSE(table.IsEnableButtonEnabled());
    EXPECT_EQ(table.EnableButtonCaption(), "Enable Filter");
    EXPECT_EQ(table.Cell(0, FILTER_COL_ID), "");
}

TEST_F(FilterTableTest, EditedCellBecomesCriterionAndSwitchesTheFilterOn) {
    // "12 34" is stored as "0x1234", sets the entry's ID and its m_bId, and switches the filter
    // and its button on.
    ASSERT_TRUE(table.EditCell(4, FILTER_COL_ID, "12 34"));
    EXPECT_EQ(table.Cell(4, FILTER_COL_ID), "0x1234");
    EXPECT_EQ(filter.Entry(4).m_id, 0x1234u);
    EXPECT_EQ(filter.Entry(4).m_bId, 1);
    EXPECT_TRUE(table.IsFilterEnabled());
    EXPECT_TRUE(table.IsEnableButtonEnabled());
    EXPECT_EQ(table.EnableButtonCaption(), "Disable filter");
    EXPECT_TRUE(filter.Passes(Radio(0x1234, 7, 0, 0, 0)));
    EXPECT_FALSE(filter.Passes(Radio(0x1235, 7, 0, 0, 0)));
}

TEST_F(FilterTableTest, InvalidTextIsRefusedAndTheCellKept) {
    table.EditCell(0, FILTER_COL_DATA, "0x55");
    // "1 2 z" is normalised before it is read, so the message quotes "0x12z"; "123456789" has nine
    // digits, more than 32 bits. Each refusal leaves the old cell and value untouched.
    for (const char* text : {"0x12G", "1 2 z", "123456789"}) {
        EXPECT_FALSE(table.EditCell(0, FILTER_COL_DATA, text)) << text;
        EXPECT_EQ(table.Cell(0, FILTER_COL_DATA), "0x55");
        EXPECT_EQ(filter.Entry(0).m_data, 0x55u);
    }
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Inserted format: '0x12G' was not correct. Please Insert data in hexadecimal "
              "format!");
    EXPECT_EQ(dialogs.messages[0].caption, "CRITICAL ERROR CORVANE VIEW");
    EXPECT_EQ(dialogs.messages[0].icon, monitor::MessageIcon::Warning);
    EXPECT_EQ(dialogs.messages[1].text,
              "Inserted format: '0x12z' was not correct. Please Insert data in hexadecimal "
              "format!");
}

TEST_F(FilterTableTest, ClearingTheLastCriterionSwitchesTheFilterOff) {
    table.EditCell(0, FILTER_COL_ID, "0x1");
    table.EditCell(1, FILTER_COL_STATUS, "30");
    ASSERT_TRUE(table.EditCell(0, FILTER_COL_ID, ""));
    EXPECT_TRUE(table.IsFilterEnabled());
    // "0x" reads as empty and clears the cell like "". With no criterion left the filter is
    // switched off and lets everything through.
    ASSERT_TRUE(table.EditCell(1, FILTER_COL_STATUS, "0x"));
    EXPECT_EQ(table.Cell(1, FILTER_COL_STATUS), "");
    EXPECT_FALSE(table.IsFilterEnabled());
    EXPECT_FALSE(table.IsEnableButtonEnabled());
    EXPECT_EQ(table.EnableButtonCaption(), "Enable filter");
    EXPECT_TRUE(filter.Passes(kOther));
}

TEST_F(FilterTableTest, AnyEditSwitchesAnUntickedFilterBackOn) {
    table.EditCell(0, FILTER_COL_ID, "0x1");
    table.EditCell(1, FILTER_COL_ID, "0x2");
    // A filter switched off by hand lets everything through.
    table.SetFilterEnabled(false);
    EXPECT_TRUE(filter.Passes(kOther));
    table.EditCell(1, FILTER_COL_ID, "");
    EXPECT_TRUE(table.IsFilterEnabled());
    EXPECT_FALSE(filter.Passes(kOther));
}

TEST_F(FilterTableTest, DeletingTheLastLineSwitchesTheFilterOff) {
    table.SetBlockMode(false);
    table.EditCell(2, FILTER_COL_ID, "0x1");
    table.EditCell(2, FILTER_COL_DATA, "0x2");
    // Deleting a line clears every cell of it. With no criteria left the filter is switched off,
    // so an empty Allow filter cannot block everything.
    table.DeleteLine(2);
    EXPECT_EQ(table.Cell(2, FILTER_COL_ID), "");
    EXPECT_EQ(table.Cell(2, FILTER_COL_DATA), "");
    EXPECT_FALSE(table.IsEnableButtonEnabled());
    // An unticked, disabled box must not leave an empty Allow filter blocking everything.
    EXPECT_FALSE(table.IsFilterEnabled());
    EXPECT_TRUE(filter.Passes(kOther));
}

TEST_F(FilterTableTest, DeletingOneOfSeveralLinesKeepsTheFilterOn) {
    table.EditCell(2, FILTER_COL_ID, "0x1");
    table.EditCell(3, FILTER_COL_ID, "0x99");
    table.DeleteLine(2);
    EXPECT_TRUE(table.IsFilterEnabled());
    EXPECT_TRUE(filter.Passes(kOther));
    EXPECT_FALSE(filter.Passes(Radio(0x1, 7, 0, 0, 0)));
}

TEST_F(FilterTableTest, DeleteAllEmptiesEverythingButKeepsTheMode) {
    table.SetBlockMode(true);
    table.EditCell(0, FILTER_COL_ID, "0x1");
    table.EditCell(99, FILTER_COL_STATUS, "0x30");
    // DeleteAll clears every line up to 99 and switches the filter off, but block mode is kept.
    table.DeleteAll();
    EXPECT_TRUE(filter.IsEmpty());
    EXPECT_EQ(table.Cell(99, FILTER_COL_STATUS), "");
    EXPECT_FALSE(table.IsFilterEnabled());
    EXPECT_FALSE(table.IsEnableButtonEnabled());
    EXPECT_TRUE(table.IsBlockMode());
}

TEST_F(FilterTableTest, AddFromLogTakesTheFirstFreeLineOfTheColumn) {
    table.EditCell(0, FILTER_COL_ID, "0x1");
    table.EditCell(1, FILTER_COL_ID, "0x2");
    ASSERT_TRUE(table.AddFromLog(FILTER_COL_ID, "0x12345678"));
    EXPECT_EQ(table.Cell(2, FILTER_COL_ID), "0x12345678");
    ASSERT_TRUE(table.AddFromLog(FILTER_COL_STATUS, "0x30"));
    EXPECT_EQ(table.Cell(0, FILTER_COL_STATUS), "0x30");
    EXPECT_EQ(filter.Entry(0).m_status, 0x30u);

    // A six-byte data cell does not fit a 32-bit criterion.
    EXPECT_FALSE(table.AddFromLog(FILTER_COL_DATA, "0x010203040506"));
    EXPECT_EQ(table.Cell(0, FILTER_COL_DATA), "");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(FilterTableTest, AddFromLogIntoAFullColumnAddsNothing) {
    // Every line of the choice column is filled, so there is no free line left.
    for (int line = 0; line < monitor::kFilterLineCount; ++line)
        table.EditCell(line, FILTER_COL_CHOICE, "0x3");
    // A full column is refused without a message.
    EXPECT_FALSE(table.AddFromLog(FILTER_COL_CHOICE, "0x4"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FilterTableTest, DescribesTheLinesForTheLogFile) {
    // A table with no criteria is described as an empty text.
    EXPECT_EQ(table.Describe(), "");
    table.EditCell(0, FILTER_COL_DATA, "0x12");
    table.EditCell(0, FILTER_COL_ID, "0x34");
    table.EditCell(5, FILTER_COL_ID, "0x56");
    // Criteria on one line are joined by "and" and lines by " or" followed by a line break, with
    // the next line indented by 26 blanks.
    EXPECT_EQ(table.Describe(),
              "(DATA:0x12 and ID:0x34) or\n" + std::string(26, ' ') + "(ID:0x56)");
    // "3" and "30" are stored normalised, so they are described as 0x3 and 0x30.
    table.EditCell(7, FILTER_COL_CHOICE, "3");
    table.EditCell(7, FILTER_COL_STATUS, "30");
    // The log form puts the label in front and ends with a line break; label and colon take 26
    // characters, so the indented lines line up under the first criterion.
    EXPECT_EQ(table.DescribeForLog(), "\nFilter                  : (DATA:0x12 and ID:0x34) or\n" +
                                          std::string(26, ' ') + "(ID:0x56) or\n" +
                                          std::string(26, ' ') + "(CHOICE:0x3 and STATUS:0x30)\n");
}

} // namespace
