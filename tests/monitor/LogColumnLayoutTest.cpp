/*
 * Checks how CLogColumnLayout names the log's columns by a text key and moves widths between the
 * index-based width block in CSettingsStore and a CColumnWidthTable keyed by those names.
 * FromBlock keeps only the widths that differ from the defaults, raw or scaled. ToBlock fills the
 * defaults back in for keys that are not set. AdoptBlock reads the block only while the table
 * holds no widths.
 */
#include "monitor/LogColumnLayout.h"

#include <gtest/gtest.h>

using monitor::CColumnWidthScaler;
using monitor::CColumnWidthTable;
using monitor::CLogColumnLayout;

namespace {

constexpr double kDesign = CColumnWidthScaler::DESIGN_CHAR_WIDTH;

TEST(LogColumnLayout, ColumnsAreKeyedByWhatTheyShow) {
    EXPECT_EQ(CLogColumnLayout::Base(0).key, "Nr.");
    EXPECT_EQ(CLogColumnLayout::Base(monitor::LOG_COL_DEVIATION).key, "Deviation");
    // Indices 13 to 44 are the B-0 to B-31 columns, so 45 is past the base layout and has an empty
    // key.
    EXPECT_EQ(CLogColumnLayout::Base(13).key, "B-0");
    EXPECT_EQ(CLogColumnLayout::Base(44).key, "B-31");
    EXPECT_EQ(CLogColumnLayout::Base(45).key, "");
    EXPECT_EQ(CLogColumnLayout::Base(monitor::LOG_COL_TIME).width, 52);
    EXPECT_EQ(CLogColumnLayout::Receiver().key, "Receiver");
    const monitor::ColumnSizing plugin = CLogColumnLayout::Plugin("Receiver", 66);
    EXPECT_EQ(plugin.key, "Plugin:Receiver") << "a plug-in cannot take a column's width";
    EXPECT_TRUE(plugin.fixedWidth);
    EXPECT_EQ(plugin.width, 66);
}

TEST(LogColumnLayout, AnEarlierBlockGivesTheWidthsSomebodySet) {
    const CColumnWidthScaler scaler(2 * kDesign);
    const CSettingsStore::ColumnWidths& defaults = CSettingsStore::DefaultLogColWidths();
    // Neither the raw defaults nor the defaults run through this scaler count as set, so both give
    // an empty table.
    EXPECT_TRUE(CLogColumnLayout::FromBlock(defaults, scaler).Empty());
    // What an earlier version saved at exit for untouched columns: the scaled defaults.
    CSettingsStore::ColumnWidths block{};
    for (std::size_t column = 0; column < block.size(); ++column)
        block[column] = scaler.Scale(defaults[column]);
    EXPECT_TRUE(CLogColumnLayout::FromBlock(block, scaler).Empty());

    block[monitor::LOG_COL_TIME] = 91;
    block[13 + 5] = 0; // B-5, hidden
    // Of the changed entries only Time and the hidden B-5 (width 0) are kept; indices 45 and 100
    // have no key and are dropped.
    block[45] = 17;    // beyond the base layout: a shifted raw byte, not taken
    block[100] = -9;
    CColumnWidthTable expected;
    expected.Set("Time", 91);
    expected.Set("B-5", 0);
    EXPECT_EQ(CLogColumnLayout::FromBlock(block, scaler), expected);
}

TEST(LogColumnLayout, TheBlockFollowsTheTable) {
    CColumnWidthTable table;
    // An empty table gives exactly the default block, and a plug-in key has no slot in the block,
    // so Plugin:Temp is left out.
    EXPECT_EQ(CLogColumnLayout::ToBlock(table), CSettingsStore::DefaultLogColWidths());
    table.Set("Deviation", 71);
    table.Set("B-31", 33);
    table.Set("Plugin:Temp", 88);
    CSettingsStore::ColumnWidths expected = CSettingsStore::DefaultLogColWidths();
    expected[monitor::LOG_COL_DEVIATION] = 71;
    expected[44] = 33;
    EXPECT_EQ(CLogColumnLayout::ToBlock(table), expected);
}

TEST(LogColumnLayout, TheBlockIsReadOnlyWithoutWidthsByKey) {
    const CColumnWidthScaler scaler(kDesign);
    CSettingsStore settings("/nonexistent/Corvane.ini", "/nonexistent");
    settings.m_LogColWidth[monitor::LOG_COL_DATE] = 99;
    // With no widths by key yet, the block's Date width is taken into the table. Once the table
    // holds a width, the block is ignored, and UpdateBlock writes the table back over it with Date
    // returned to its default of 50.
    CLogColumnLayout::AdoptBlock(settings, scaler);
    EXPECT_EQ(settings.m_LogColumnWidths.Find("Date"), 99);

    settings.m_LogColumnWidths.Clear();
    settings.m_LogColumnWidths.Set("Time", 61);
    CLogColumnLayout::AdoptBlock(settings, scaler);
    EXPECT_EQ(settings.m_LogColumnWidths.Find("Date"), std::nullopt);
    CLogColumnLayout::UpdateBlock(settings);
    EXPECT_EQ(settings.m_LogColWidth[monitor::LOG_COL_DATE], 50);
    EXPECT_EQ(settings.m_LogColWidth[monitor::LOG_COL_TIME], 61);
}

} // namespace
