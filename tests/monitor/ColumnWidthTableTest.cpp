/*
 * Tests CColumnWidthTable, a table of column widths keyed by name without regard to case. Take
 * stores a width only while it differs from the column's default, and drops the entry once the
 * width is back at that default. Set accepts a non-empty key and a width from 0 to MAX_WIDTH.
 * PluginKey builds a key from a plug-in heading that still reads back unchanged after a round trip
 * through CIniFile.
 */
#include "monitor/ColumnWidthTable.h"

#include "inifile/IniFile.h"

#include <gtest/gtest.h>

using monitor::CColumnWidthTable;

namespace {

TEST(ColumnWidthTable, KeepsWidthsThatDifferFromTheDefault) {
    CColumnWidthTable table;
    table.Take("Time", 61, 52);
    table.Take("Date", 50, 50);
    EXPECT_EQ(table.Find("Time"), 61);
    // Date was taken at its default of 50, so nothing is stored, Find is empty and WidthOr falls
    // back to the given 55.
    EXPECT_EQ(table.Find("Date"), std::nullopt);
    EXPECT_EQ(table.WidthOr("Date", 55), 55);
    // Back at the default: the column follows its default from now on.
    table.Take("TIME", 52, 52);
    // "TIME" matches the "Time" entry despite the different case, so taking the default removes
    // the table's only entry.
    EXPECT_TRUE(table.Empty());
}

TEST(ColumnWidthTable, KeysIgnoreCaseAndWidthsStayInRange) {
    CColumnWidthTable table;
    EXPECT_TRUE(table.Set("Plugin:Temp", 66));
    // The key differs only in case, so 70 replaces 66 rather than adding a second entry.
    EXPECT_TRUE(table.Set("plugin:TEMP", 70));
    EXPECT_EQ(table.All().size(), 1u);
    EXPECT_EQ(table.Find("PLUGIN:temp"), 70);
    EXPECT_TRUE(table.Set("B-0", 0)) << "a hidden column";
    EXPECT_TRUE(table.Set("B-1", CColumnWidthTable::MAX_WIDTH));
    EXPECT_FALSE(table.Set("B-2", -1));
    EXPECT_FALSE(table.Set("B-2", CColumnWidthTable::MAX_WIDTH + 1));
    EXPECT_FALSE(table.Set("", 10));
    // Three entries remain (Plugin:Temp, B-0 and B-1); the three refused calls added nothing.
    EXPECT_EQ(table.All().size(), 3u);
}

TEST(ColumnWidthTable, AnyPluginHeadingMakesAKeyTheSettingsFileReadsBack) {
    struct Case {
        const char* heading;
        const char* key;
    };
    // '=', '%', line breaks, tabs and a trailing space become '%' followed by two hex digits,
    // while a leading space, brackets and ';' are kept as they are.
    const Case cases[] = {
        {"Temp", "Plugin:Temp"},
        {"", "Plugin:"},
        {" Temp [°C]", "Plugin: Temp [°C]"},
        {"a=b", "Plugin:a%3Db"},
        {"100%", "Plugin:100%25"},
        {"two\nlines\r", "Plugin:two%0Alines%0D"},
        {"end ", "Plugin:end%20"},
        {"tab\t", "Plugin:tab%09"},
        {"[x]", "Plugin:[x]"},
        {";x", "Plugin:;x"},
    };
    for (const Case& c : cases) {
        const std::string key = CColumnWidthTable::PluginKey(c.heading);
        EXPECT_EQ(key, c.key);
        CIniFile ini;
        ASSERT_TRUE(ini.WritePrivateProfileString("LogColumnWidths", key, "66")) << key;
        CIniFile reread;
        // Writing the key and reading the text back must give exactly that one key.
        reread.FromText(ini.ToText());
        EXPECT_EQ(reread.GetKeyNames("LogColumnWidths"), std::vector<std::string>{key});
    }
    // Since '%' is escaped as well, the heading "a=b" and the literal heading "a%3Db" never share
    // a key.
    EXPECT_NE(CColumnWidthTable::PluginKey("a=b"), CColumnWidthTable::PluginKey("a%3Db"));
}

} // namespace
