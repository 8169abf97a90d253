/*
 * Tests CCommandNameTable. Parse reads groups of name, hex code, mode and kind from free-form
 * text. Describe names an answer telegram by its code and kind and formats the telegram's data
 * according to the entry's mode. The helper answer builds such telegrams with encapsulateTCT and
 * sets their kind.
 */
#include "monitor/CommandNameTable.h"

#include <gtest/gtest.h>

using TelegramStructure::BasicTelegram;

namespace {

// The kind defaults to 4, which is the kind the parsed entries below use.
BasicTelegram answer(BYTE code, std::initializer_list<BYTE> data, int kind = 4) {
    BasicTelegram t;
    t.encapsulateTCT(code, data.begin(), static_cast<BYTE>(data.size()));
    t.m_kind = kind;
    return t;
}

TEST(CommandNameTable, ReadsEntriesOfFourWordsAndSkipsTheRest) {
    CCommandNameTable table;
    // Three entries result: a code is read with or without a 0x prefix, the leftover "zzz 12" is
    // dropped, and the groups on the last line give no entry.
    table.Parse("; comment words are skipped\n"
                "INF_IDBASE 98 1 4\n"
                "  RD_IDBASE\t0x58 1 5   zzz 12\n"
                "INF_SW_VERSION 8C 0 4\n"
                "Apple 01 1 4 XRAY 02 1 4\n");
    ASSERT_EQ(table.Entries().size(), 3u);
    EXPECT_EQ(table.Entries()[0].name, "INF_IDBASE");
    EXPECT_EQ(table.Entries()[0].code, 0x98u);
    EXPECT_EQ(table.Entries()[1].code, 0x58u);
    EXPECT_EQ(table.Entries()[1].kind, 5);
    EXPECT_EQ(table.Entries()[2].mode, 0);
    // Code 0x98 is known only with kind 4, so looking it up with kind 5 finds nothing.
    EXPECT_EQ(table.Find(0x98, 5), nullptr) << "the kind has to match too";
}

TEST(CommandNameTable, DescribesDataInTheEntrysMode) {
    CCommandNameTable table;
    table.Parse("INF_IDBASE 98 1 4 INF_SW_VERSION 8C 0 4 INF_IDBASE2 98 0 4");
    std::string prodType, data;

    table.Describe(answer(0x98, {0xFF, 0x80, 0x00, 0x00}), prodType, data);
    EXPECT_EQ(prodType, "INF_IDBASE") << "the first entry of a code wins";
    // Mode 1 shows the data as a single hex number, so the bytes FF 80 00 00 become 0xFF800000.
    EXPECT_EQ(data, "0xFF800000");

    table.Describe(answer(0x8C, {'V', '2', 0x01, '.', 0x7F, '0'}), prodType, data);
    EXPECT_EQ(prodType, "INF_SW_VERSION");
    // Mode 0 shows the data as characters, so the 0x01 and 0x7F bytes are dropped.
    EXPECT_EQ(data, "V2.0") << "only bytes 21 to 125 are shown as characters";

    table.Describe(answer(0x77, {1, 2}), prodType, data);
    EXPECT_EQ(prodType, "UNKNOWN");
    // An unknown code gives the name "UNKNOWN" and empty data.
    EXPECT_EQ(data, "");
}

TEST(CommandNameTable, MissingFileLeavesTableEmpty) {
    CCommandNameTable table;
    table.Parse("INF_IDBASE 98 1 4");
    EXPECT_FALSE(table.Load("/nonexistent/CmdInterpret.ini"));
    // A failed Load also clears the entries that were parsed before it.
    EXPECT_TRUE(table.Entries().empty());
}

} // namespace
