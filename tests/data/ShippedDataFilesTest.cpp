// The data files the programs read, as shipped: the command name table must name every
// command the command dialog sends and every answer it decodes, and the update checker's
// settings must leave the update address to the user.

#include "monitor/CommandNameTable.h"

#include "inifile/IniFile.h"
#include "sending/TctCommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kKindAnswer = 4;
constexpr int kKindCommand = 5;

CCommandNameTable ShippedTable() {
    CCommandNameTable table;
    EXPECT_TRUE(table.Load(CORVANE_DATA_FOLDER "/CmdInterpret.ini"));
    return table;
}

TEST(ShippedCommandTable, NamesEveryCommandTheDialogSends) {
    const CCommandNameTable table = ShippedTable();
    std::vector<std::string> names = sending::CTctCommandTable::ListedNames();
    // Known to the mapping although the list does not offer them.
    names.emplace_back("RD_DB_MEMORY");
    names.emplace_back("WR_DB_MEMORY");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto* entry = table.Find(sending::CTctCommandTable::CommandByte(name), kKindCommand);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, name);
        EXPECT_EQ(entry->mode, 1) << "command data is binary";
    }
}

TEST(ShippedCommandTable, NamesEveryAnswerOfTheModule) {
    const CCommandNameTable table = ShippedTable();
    const std::vector<std::pair<unsigned, std::string>> answers = {
        {0x88, "INF_RX_SENSITIVITY"},
        {0x8A, "INF_SYS_SERIAL_SPEED"},
        {0x8C, "INF_SYS_SW_VERSION"},
        {0x90, "INF_DB_ERROR_STATISTICS"},
        {0x98, "INF_IDBASE"},
        {0xA8, "INF_MODEM_STATUS"},
        {0x58, "OK"},
        {0x19, "ERR"}};
    for (const auto& [code, name] : answers) {
        SCOPED_TRACE(name);
        const auto* entry = table.Find(code, kKindAnswer);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, name);
    }
}

TEST(ShippedCommandTable, HoldsOnlyWellFormedEntries) {
    const CCommandNameTable table = ShippedTable();
    // The comments must not turn into entries: every word from B to W starts one.
    std::set<std::pair<unsigned, int>> seen;
    for (const auto& entry : table.Entries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(entry.kind == kKindAnswer || entry.kind == kKindCommand);
        EXPECT_LE(entry.code, 0xFFu);
        EXPECT_TRUE(entry.mode == 0 || entry.mode == 1);
        EXPECT_TRUE(seen.emplace(entry.code, entry.kind).second) << "a second entry is never used";
    }
    EXPECT_EQ(table.Entries().size(), 28u);
}

TEST(ShippedUpdaterSettings, LeaveTheUpdateAddressEmpty) {
    CIniFile settings(CORVANE_DATA_FOLDER "/Renewer.ini");
    ASSERT_EQ(settings.Load(), CIniFile::LoadStatus::Ok);
    // The key is there to be filled in, and empty, so that the check stays silent.
    EXPECT_EQ(settings.GetPrivateProfileString("Corvane", "BaseURL", "unset", 260), "");
}

} // namespace
