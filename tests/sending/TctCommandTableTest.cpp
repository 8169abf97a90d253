/*
 * Checks CTctCommandTable, which turns a command name and four parameter values into a serial
 * command frame. It also answers per-name questions: the listed names and their order, the command
 * byte, the data bytes, whether to confirm first, and which parameter controls to enable. Frames
 * are compared byte for byte through FrameOf, so the header, the length and the checksum must all
 * match.
 */
#include "sending/TctCommandTable.h"

#include "FrameUtil.h"

#include <gtest/gtest.h>

using namespace sending;
using sendingtest::Bytes;
using sendingtest::FrameOf;

namespace {

struct SFrameCase {
    const char* name;
    STctParameters values;
    Bytes frame;
};

class TctCommandFrames : public testing::TestWithParam<SFrameCase> {};

// Build must also mark the telegram KIND_TCT and name its type TCT.
TEST_P(TctCommandFrames, AreByteExact) {
    const SFrameCase& c = GetParam();
    TelegramStructure::BasicTelegram t;
    ASSERT_EQ(CTctCommandTable::Build(c.name, c.values, t), TRUE);
    EXPECT_EQ(FrameOf(t), c.frame);
    EXPECT_EQ(t.m_kind, TelegramStructure::KIND_TCT);
    EXPECT_EQ(t.m_typeName, "TCT");
}

// Each frame is A5 5A, header 0xAB, the command byte at position 3, nine data bytes, then the low
// byte of the sum from position 2. For SET_IDBASE, 0xAB + 0x18 + 0xFF + 0x80 = 0x242, so the
// checksum is 0x42. The first value goes out only with SET_IDBASE, the second with MODEM_ON, the
// third with SET_RX_SENSITIVITY and the fourth with WR_TEST. RD_IDBASE and WR_BOOTLOADER_START
// send zeros. With eight data bytes the header drops to 0xAA.
INSTANTIATE_TEST_SUITE_P(Commands, TctCommandFrames,
                         testing::Values(SFrameCase{"SET_IDBASE",
                                                    {0xFF800000, 0, 0, 0},
                                                    {0xA5, 0x5A, 0xAB, 0x18, 0xFF, 0x80, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x42}},
                                         SFrameCase{"MODEM_ON",
                                                    {0, 0x1234, 0, 0},
                                                    {0xA5, 0x5A, 0xAB, 0x28, 0x12, 0x34, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x19}},
                                         // More than 16 bits: only the low 16 go out.
                                         SFrameCase{"MODEM_ON",
                                                    {0, 0xAB1234, 0, 0},
                                                    {0xA5, 0x5A, 0xAB, 0x28, 0x12, 0x34, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x19}},
                                         SFrameCase{"SET_RX_SENSITIVITY",
                                                    {0, 0, 1, 0},
                                                    {0xA5, 0x5A, 0xAB, 0x08, 0x01, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0xB4}},
                                         SFrameCase{"WAKE",
                                                    {},
                                                    {0xA5, 0x5A, 0xAB, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0xAA}},
                                         // 8 data bytes, not 9: length 10 and a 13-byte frame.
                                         SFrameCase{"WR_BOOTLOADER_START",
                                                    {0x12345678, 0x1234, 1, 7},
                                                    {0xA5, 0x5A, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0xAA}},
                                         SFrameCase{"RD_IDBASE",
                                                    {0x12345678, 0, 0, 0},
                                                    {0xA5, 0x5A, 0xAB, 0x58, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x03}},
                                         SFrameCase{"WR_TEST",
                                                    {0, 0, 0, 5},
                                                    {0xA5, 0x5A, 0xAB, 0x30, 0x05, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0xE0}}));

TEST(TctCommandTable, ListsTheEighteenCommandsInOrderWithTheirBytes) {
    const std::vector<std::pair<std::string, BYTE>> expected{{"WR_BOOTLOADER_START", 0x00},
                                                             {"WR_DB_TRACE_ON", 0x11},
                                                             {"WR_DB_TRACE_OFF", 0x12},
                                                             {"WR_DB_RESET_STATISTICS", 0x10},
                                                             {"WR_TEST", 0x30},
                                                             {"RD_DB_ERROR_STATISTICS", 0x50},
                                                             {"RD_SYS_SERIAL_SPEED", 0x49},
                                                             {"RD_IDBASE", 0x58},
                                                             {"SET_IDBASE", 0x18},
                                                             {"RD_RX_SENSITIVITY", 0x48},
                                                             {"SET_RX_SENSITIVITY", 0x08},
                                                             {"RD_SYS_SW_VERSION", 0x4B},
                                                             {"RD_MODEM_STATUS", 0x68},
                                                             {"MODEM_OFF", 0x2A},
                                                             {"MODEM_ON", 0x28},
                                                             {"SLEEP", 0x09},
                                                             {"WAKE", 0xFF},
                                                             {"RESET", 0x0A}};
    // Name and byte are compared index by index, so inserting or reordering a command fails here.
    const auto& names = CTctCommandTable::ListedNames();
    ASSERT_EQ(names.size(), expected.size());
    // Every parameter is set to its maximum, so any parameter leaking into a command that takes
    // none shows up as a nonzero byte.
    const STctParameters values{0xFFFFFFFF, 0xFFFF, 1, 7};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(names[i], expected[i].first);
        EXPECT_EQ(CTctCommandTable::CommandByte(names[i]), expected[i].second);
        // Parameters go out only with the commands that take them.
        const Bytes data = CTctCommandTable::DataBytes(names[i], values);
        const bool takesParameters = names[i] == "SET_IDBASE" || names[i] == "MODEM_ON" ||
                                     names[i] == "SET_RX_SENSITIVITY" || names[i] == "WR_TEST";
        if (!takesParameters) {
            EXPECT_EQ(data, Bytes(names[i] == "WR_BOOTLOADER_START" ? 8 : 9, 0));
        }
    }
}

TEST(TctCommandTable, MapsTheUnlistedMemoryCommandsAndUnknownNames) {
    EXPECT_EQ(CTctCommandTable::CommandByte("RD_DB_MEMORY"), 0x51);
    EXPECT_EQ(CTctCommandTable::CommandByte("WR_DB_MEMORY"), 0x13);
    // An unknown or empty name gives 0xFF, the same byte WAKE has, so 0xFF alone does not show
    // that a name was unknown.
    EXPECT_EQ(CTctCommandTable::CommandByte("NO_SUCH_COMMAND"), 0xFF);
    EXPECT_EQ(CTctCommandTable::CommandByte(""), 0xFF);
}

TEST(TctCommandTable, OnlyTheBootloaderStartAsksFirst) {
    for (const std::string& name : CTctCommandTable::ListedNames())
        EXPECT_EQ(CTctCommandTable::NeedsConfirmation(name), name == "WR_BOOTLOADER_START") << name;
}

struct SControlsCase {
    const char* name;
    STctControls controls;
};

TEST(TctCommandTable, EnablesTheParameterControlsOfEachCommand) {
    // STctControls is compared by name over its six flags.
    auto same = [](const STctControls& a, const STctControls& b) {
        return a.baseId == b.baseId && a.baseIdReadOnly == b.baseIdReadOnly &&
               a.modemRxId == b.modemRxId && a.sensitivity == b.sensitivity &&
               a.serialSpeed == b.serialSpeed && a.testCode == b.testCode;
    };
    // Each parameter command enables only its own control. RD_IDBASE sets one flag more than
    // SET_IDBASE. RD_RX_SENSITIVITY enables the same control as SET_RX_SENSITIVITY. RESET and
    // WR_BOOTLOADER_START enable none.
    const std::vector<SControlsCase> cases{
        {"SET_IDBASE", {true, false, false, false, false, false}},
        {"RD_IDBASE", {true, true, false, false, false, false}},
        {"MODEM_ON", {false, false, true, false, false, false}},
        {"SET_RX_SENSITIVITY", {false, false, false, true, false, false}},
        {"RD_RX_SENSITIVITY", {false, false, false, true, false, false}},
        {"RD_SYS_SERIAL_SPEED", {false, false, false, false, true, false}},
        {"WR_TEST", {false, false, false, false, false, true}},
        {"RESET", {}},
        {"WR_BOOTLOADER_START", {}},
    };
    for (const SControlsCase& c : cases)
        EXPECT_TRUE(same(CTctCommandTable::Controls(c.name), c.controls)) << c.name;
}

} // namespace
