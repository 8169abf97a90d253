/*
 * Tests CLogLineBuilder, which turns a received or sent telegram, a receive error or a plain text
 * into a LogRow. A LogRow holds named cells for the list, raw byte cells, a colour, a writeToFile
 * flag and a fixed-width or CSV file line. Each test builds into the fixture's single row, so a
 * later build replaces an earlier one, and compares the result with literal strings through the
 * Cells and Raw helpers. SetUp parses the command table before any build, because command lines
 * take their names from it. Line numbering and colour alternation stay in the builder between
 * builds, and several tests check them by building in sequence.
 */
#include "monitor/LogLineBuilder.h"

#include "support/PipelineFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using monitor::CLogLineBuilder;
using monitor::LogRow;
using monitortest::Broken;
using monitortest::Received;
using monitortest::WithChecksum;
using TelegramStructure::BasicTelegram;

// The named cells of a row joined by '/', so a whole row reads as one literal.
std::string Cells(const LogRow& row) {
    std::string text;
    for (std::size_t i = 0; i < row.cells.size(); ++i)
        text += (i ? "/" : "") + row.cells[i];
    return text;
}

// Every raw cell is followed by one space, the last one included, so {"0xA5", "0x5A"} reads "0xA5
// 0x5A " and a row with no raw cells reads "".
std::string Raw(const LogRow& row) {
    std::string text;
    for (const std::string& cell : row.raw)
        text += cell + " ";
    return text;
}

// Only the three timing fields are set; every other StatEntry field keeps its default.
// ColoursAlternateAndOverflowedStatisticsPaintViolet passes (1, -1, -1) as its overflowed case.
monitor::StatEntry Stat(double difference, double mean, double deviation) {
    monitor::StatEntry e;
    e.m_timeDifference = difference;
    e.m_meanTimeDifference = mean;
    e.m_deviation = deviation;
    return e;
}

class LogLineBuilderTest : public testing::Test {
protected:
    void SetUp() override {
        // This names command codes 0x98, 0x4B and 0x99, which the command tests expect in the
        // product-type cell; any code not listed here comes out as UNKNOWN.
        commands.Parse("INF_IDBASE 98 1 4\nRD_SYS_SW_VERSION 4B 1 5\nINF_TEXT 99 0 4\n");
    }

    // commands is declared before builder, so it is constructed first. The builder receives it at
    // construction, and the tests show that it uses the entries SetUp parses afterwards.
    CCommandNameTable commands;
    CLogLineBuilder builder{commands};
    // One row is reused by every build in a test; ARowIsOverwrittenWhole checks that each build
    // replaces all of it.
    LogRow row;
};

// The stat 1.5/1.25/0.125 appears in the difference, mean and deviation cells as 1.500, 1.250 and
// 0.125. In the file line the mean is printed with four decimals (1.2500). The first line of a
// fresh builder is numbered 1 and painted white.
TEST_F(LogLineBuilderTest, RadioLine) {
    builder.SetLastStat(Stat(1.5, 1.25, 0.125));
    builder.BuildRadio(Received(monitortest::FourBsFrame()), row);

    EXPECT_EQ(Cells(row), "1/RRT/0x7/4BS-SNV7x/0x08280B80/0x1800001/1.500//09:45:27.123/"
                          "13.01.2010/0x00/1.250/0.125");
    // The raw cells cover the whole 14-byte frame, from the sync bytes A5 5A through the checksum
    // 4F.
    EXPECT_EQ(Raw(row), "0xA5 0x5A 0x0B 0x07 0x08 0x28 0x0B 0x80 0x01 0x80 0x00 0x01 0x00 0x4F ");
    EXPECT_EQ(row.colour, 0xFFFFFFu);
    EXPECT_TRUE(row.writeToFile);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 "
                            "| 00 | NA |  4F  |  OK  |   1.500 |   1.2500 |   0.125 |RRT|\n");
}

// With the second file option on, the file line ends with every frame byte in hex, each followed
// by '|'. No stat was set here, so all three timing numbers are zero.
TEST_F(LogLineBuilderTest, RadioLineWithRawBytesInTheFile) {
    builder.SetFileOptions(false, true);
    builder.BuildRadio(Received(monitortest::FourBsFrame()), row);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 "
                            "| 00 | NA |  4F  |  OK  |   0.000 |   0.0000 |   0.000 "
                            "|RRT|A5|5A|0B|07|08|28|0B|80|01|80|00|01|00|4F|\n");
}

TEST_F(LogLineBuilderTest, RadioLineOfATelegramWithADataByteArray) {
    // ORG 0x20 has no fixed layout: six data bytes, then the ID, status and checksum.
    const auto t = Received(WithChecksum({0xA5, 0x5A, 0x0D, 0x20, 0x01, 0x02, 0x03, 0x04, 0x05,
                                          0x06, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x00}));
    // The 16-byte frame gives 16 raw cells. In the file line the six data bytes take the place of
    // the usual four, and the checksum column shows 50, the value WithChecksum computed.
    builder.BuildRadio(t, row);
    EXPECT_EQ(Cells(row), "1/RRT/0x20/UNKNOWN/0x010203040506/0xAABBCCDD/0.000//09:45:27.123/"
                          "13.01.2010/0x00/0.000/0.000");
    EXPECT_EQ(row.raw.size(), 16u);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27 |  123 | 20 | AABBCCDD |  01  02  03 "
                            " 04  05  06 | 00 |  NA |  50  |  OK  |   0.000 |   0.0000 |   0.000 "
                            "|RRT|\n");
}

TEST_F(LogLineBuilderTest, RadioLineOfTheReceiverWithSubtelegrams) {
    builder.SetModuleType(monitor::kModuleTypes[1]);
    // 15-byte frame: status in byte 12, three subtelegrams in byte 13 (the status already
    // taken from byte 12, as the receive chain does).
    auto t = Received(WithChecksum({0xA5, 0x5A, 0x0C, 0x07, 0x08, 0x28, 0x0B, 0x80, 0x01, 0x80,
                                    0x00, 0x01, 0x00, 0x03, 0x00}));
    // Byte 12 is copied into the status and the type name is decoded again. The row then shows
    // status 0x00, and the subtelegram column shows 3, taken from byte 13; a plain radio line
    // shows NA in that column of the file line.
    t.m_status = t.m_serialTelegram[12];
    t.decodeTypeName();
    builder.BuildRadio(t, row);
    EXPECT_EQ(Cells(row), "1/RRT/0x7/4BS-SNV7x/0x08280B80/0x1800001/0.000/3/09:45:27.123/"
                          "13.01.2010/0x00/0.000/0.000");
    EXPECT_EQ(row.raw.size(), 15u);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27 |  123 | 07 |  1800001 | 08 28 0B 80 "
                            "| 00 | 03 |  53  |  OK  |   0.000 |   0.0000 |   0.000 |RRT|\n");
}

TEST_F(LogLineBuilderTest, ChecksumErrorLine) {
    // Zeroing the last byte spoils the checksum, so Received reports ERR_CHECKSUM. The row keeps
    // every decoded field but puts WRONG CHECKSUM in the type cell, prints the received byte 00
    // with FAIL, and uses colour 0xD8BFD8.
    auto frame = monitortest::FourBsFrame();
    frame.back() = 0x00;
    const auto t = Received(frame);
    ASSERT_EQ(t.m_errorCode, TelegramStructure::ERR_CHECKSUM);
    builder.BuildChecksumError(t, row);
    EXPECT_EQ(Cells(row), "1/RRT/0x7/WRONG CHECKSUM/0x08280B80/0x1800001/0.000//09:45:27.123/"
                          "13.01.2010/0x00/0.000/0.000");
    EXPECT_EQ(row.colour, 0xD8BFD8u);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27| 123 | 07 |  1800001 | 08 28 0B 80 "
                            "| 00 | NA |  00  | FAIL |   0.000 |   0.0000 |   0.000 |RRT|\n");
    EXPECT_EQ(builder.LastColour(), 0xD2FAFAu); // a violet line leaves the alternation alone
}

struct ReceiveErrorCase {
    // csv is the first argument to SetFileOptions; fileLine is the exact text expected for that
    // mode.
    bool csv;
    const char* fileLine;
};

class ReceiveErrorLine : public LogLineBuilderTest,
                         public testing::WithParamInterface<ReceiveErrorCase> {};

TEST_P(ReceiveErrorLine, CellsAndFileText) {
    builder.SetFileOptions(GetParam().csv, false);
    // A sync error with three bytes and a length of 4 gives four raw cells, the fourth being 0x00.
    // Its number cell reads "error", it is still written to the file, and the line counter stays
    // at 0.
    builder.BuildReceiveError(Broken(TelegramStructure::ERR_SYNC, {0x00, 0x11, 0x22}, 4), row);
    EXPECT_EQ(Cells(row), "error/ERROR//The sync bytes of SERIAL TELEGRAM were incorectly "
                          "received/////09:45:27.123/13.01.2010///");
    EXPECT_EQ(Raw(row), "0x00 0x11 0x22 0x00 ");
    EXPECT_EQ(row.colour, 0x0000FFu);
    EXPECT_TRUE(row.writeToFile);
    EXPECT_EQ(row.fileLine, GetParam().fileLine);
    EXPECT_EQ(builder.LineCounter(), 0.0);
}

// In CSV mode the spaces inside the message become underscores and the padding after the message
// and after FAIL becomes commas. The raw bytes after the last '|' are the same in both modes.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReceiveErrorLine,
    testing::Values(
        ReceiveErrorCase{false, "  error | 2010.01.13 | 09:45:27, 123 |The sync bytes of SERIAL "
                                "TELEGRAM were incorectly received|  00  | FAIL |              "
                                "                |00|11|22|00|\n"},
        ReceiveErrorCase{true, "  error | 2010.01.13 | 09:45:27, 123 |The_sync_bytes_of_SERIAL_"
                               "TELEGRAM_were_incorectly_received,,,,|  00  | FAIL "
                               ",,,|00|11|22|00|\n"}));

TEST_F(LogLineBuilderTest, CommandAnswerLine) {
    const auto t = Received(WithChecksum(
        {0xA5, 0x5A, 0x8B, 0x98, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // Header 0x8B marks a command answer, and code 0x98 takes the name INF_IDBASE from the table.
    // The data cell holds the nine bytes after the code and the timing cells stay empty. The file
    // line prints the code in decimal (0x98 = 152) and the ID as 0, and colour 0xDAD1B8 becomes
    // the builder's last colour.
    builder.BuildCommandAnswer(t, row);
    EXPECT_EQ(Cells(row), "1/RCT/0x98/INF_IDBASE/0xFF8000000000000000///"
                          "/09:45:27.123/13.01.2010///");
    EXPECT_EQ(row.raw.size(), 14u);
    EXPECT_EQ(row.colour, 0xDAD1B8u);
    EXPECT_EQ(builder.LastColour(), 0xDAD1B8u);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27, 123 | 152 |        0 | FF 80 00 00 "
                            "| 00 | NA |  A2  |  OK  |   0.000 |   0.0000 |   0.000 |RCT|\n");
}

TEST_F(LogLineBuilderTest, CommandAnswerTextsFromTheTable) {
    // Mode 0 shows the printable bytes as characters; an unknown code gives "UNKNOWN".
    const auto text = Received(WithChecksum(
        {0xA5, 0x5A, 0x8B, 0x99, 'O', 'K', 0x01, '!', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    builder.BuildCommandAnswer(text, row);
    EXPECT_EQ(row.cells[monitor::LOG_COL_PRODTYPE], "INF_TEXT");
    EXPECT_EQ(row.cells[monitor::LOG_COL_DATA], "OK!");
    const auto unknown = Received(WithChecksum(
        {0xA5, 0x5A, 0x8B, 0x77, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    builder.BuildCommandAnswer(unknown, row);
    EXPECT_EQ(row.cells[monitor::LOG_COL_PRODTYPE], "UNKNOWN");
    EXPECT_EQ(row.cells[monitor::LOG_COL_DATA], "");
    EXPECT_EQ(row.cells[monitor::LOG_COL_NR], "2");
}

TEST_F(LogLineBuilderTest, TransmittedRadioLine) {
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = TelegramStructure::ORG_RPS;
    t.m_status = 0x30;
    t.m_data = 0x30000000;
    t.m_id = 0x00123456;
    // encapsulateTRT builds the serial frame from the fields set above, so the raw cells come from
    // it (header 0x6B, checksum 0x6C). The time is set afterwards, and only the time cells use it.
    ASSERT_TRUE(t.encapsulateTRT());
    t.m_time = monitortest::At(123);
    builder.BuildTransmittedRadio(t, row);
    EXPECT_EQ(Cells(row), "1/TRT/0x5/RPS-KBX6x/0x30000000/0x123456///09:45:27.123/13.01.2010///");
    EXPECT_EQ(Raw(row), "0xA5 0x5A 0x6B 0x05 0x30 0x00 0x00 0x00 0x00 0x12 0x34 0x56 0x30 0x6C ");
    EXPECT_EQ(row.colour, 0xFFFFFFu);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27| 123 | 05 |   123456 | 30 00 00 00 "
                            "| 30 | NA |  6C  |  OK  |   0.000 |   0.0000 |   0.000 |TRT|\n");
}

TEST_F(LogLineBuilderTest, TransmittedCommandLines) {
    BasicTelegram command;
    const BYTE zeros[9] = {};
    // Nine zero bytes after code 0x4B give the name RD_SYS_SW_VERSION. The file line prints the
    // code in decimal (0x4B = 75).
    ASSERT_TRUE(command.encapsulateTCT(0x4B, zeros, 9));
    command.m_time = monitortest::At(123);
    builder.BuildTransmittedCommand(command, row);
    EXPECT_EQ(Cells(row),
              "1/TCT/0x4B/RD_SYS_SW_VERSION/0x000000000000000000////09:45:27.123/13.01.2010///");
    EXPECT_EQ(row.colour, 0xDAD1B8u);
    EXPECT_EQ(row.fileLine, "      1 | 2010.01.13 | 09:45:27| 123 | 75 |        0 | 00 00 00 00 "
                            "| 00 | NA |  F6  |  OK  |   0.000 |   0.0000 |   0.000 |TCT|\n");

    // An on-air telegram (kind 7) is shown as a command line; the table has no names for it.
    BasicTelegram air;
    // The frame is copied in by hand with no encapsulation, and kind, length and ORG are set
    // directly. The raw cells follow the nine copied bytes, while the data and ID cells stay
    // empty.
    const std::vector<BYTE> frame = {0xA5, 0x5A, 0xE6, 0x05, 0x30, 0x12, 0x34, 0x56, 0x7A};
    std::copy(frame.begin(), frame.end(), air.m_serialTelegram);
    air.m_kind = TelegramStructure::KIND_AIR;
    air.m_length = 6;
    air.m_org = 0x05;
    air.m_time = monitortest::At(5);
    builder.BuildTransmittedCommand(air, row);
    // This is the builder's second numbered line, so it reads 2. Its time of 5 ms shows as .005.
    EXPECT_EQ(Cells(row), "2/TCT/0x5/UNKNOWN/////09:45:27.005/13.01.2010///");
    EXPECT_EQ(Raw(row), "0xA5 0x5A 0xE6 0x05 0x30 0x12 0x34 0x56 0x7A ");
    EXPECT_EQ(row.fileLine, "      2 | 2010.01.13 | 09:45:27|   5 | 05 |        0 | 30 12 34 56 "
                            "| 00 | NA |  7A  |  OK  |   0.000 |   0.0000 |   0.000 |TCT|\n");
}

// An info line is not numbered, has no raw cells, uses colour 0x70FFCA, is not written to the file
// and leaves the line counter at 0.
TEST_F(LogLineBuilderTest, InfoLineHasNoNumberAndNoFileText) {
    builder.BuildInfo("A new version is available", row);
    EXPECT_EQ(Cells(row), "/INFO//A new version is available/////////");
    EXPECT_TRUE(row.raw.empty());
    EXPECT_EQ(row.colour, 0x70FFCAu);
    EXPECT_FALSE(row.writeToFile);
    EXPECT_EQ(row.fileLine, "");
    EXPECT_EQ(builder.LineCounter(), 0.0);
}

TEST_F(LogLineBuilderTest, ARowIsOverwrittenWhole) {
    builder.SetFileOptions(false, true);
    builder.BuildRadio(Received(monitortest::FourBsFrame()), row);
    // The info build follows a radio build that filled the raw cells and a long file line. The
    // checks below show that it clears both instead of leaving the old values.
    builder.BuildInfo("x", row);
    EXPECT_EQ(Cells(row), "/INFO//x/////////");
    EXPECT_TRUE(row.raw.empty());
    EXPECT_EQ(row.fileLine, "");
}

// ChecksumErrorLine shows that a fresh builder reports 0xD2FAFA as its last colour, so the first
// line alternates to white. The trace below follows that pattern: a violet line leaves the
// alternation where it was; a transmitted radio line continues it; a command answer makes 0xDAD1B8
// the last colour, after which the next line is white again.
TEST_F(LogLineBuilderTest, ColoursAlternateAndOverflowedStatisticsPaintViolet) {
    const auto radio = Received(monitortest::FourBsFrame());
    BasicTelegram sent;
    sent.m_length = 11;
    sent.m_org = TelegramStructure::ORG_4BS;
    ASSERT_TRUE(sent.encapsulateTRT());
    const monitor::StatEntry normal = Stat(1, 1, 0);
    const monitor::StatEntry overflowed = Stat(1, -1, -1);
    std::vector<DWORD> colours;
    // The stat is set before each build because the builder paints the line from the last stat it
    // was given.
    auto radioLine = [&](const monitor::StatEntry& stat) {
        builder.SetLastStat(stat);
        builder.BuildRadio(radio, row);
        colours.push_back(row.colour);
    };
    radioLine(normal);
    radioLine(normal);
    radioLine(overflowed); // violet, alternation untouched
    radioLine(normal);
    builder.BuildTransmittedRadio(sent, row); // shares the alternation
    colours.push_back(row.colour);
    builder.BuildCommandAnswer(radio, row); // command colour becomes the last colour
    colours.push_back(row.colour);
    radioLine(normal);
    builder.SetLastStat(overflowed);
    builder.BuildTransmittedRadio(sent, row); // violet, and stored
    colours.push_back(row.colour);
    radioLine(normal);
    EXPECT_EQ(colours, (std::vector<DWORD>{0xFFFFFF, 0xD2FAFA, 0xD8BFD8, 0xFFFFFF, 0xD2FAFA,
                                           0xDAD1B8, 0xFFFFFF, 0xD8BFD8, 0xFFFFFF}));
}

TEST_F(LogLineBuilderTest, PluginLinesAreNumberedAndColouredByTheCounter) {
    std::string number;
    // A colour of 0 asks for the alternation chosen by the counter's parity; any other colour is
    // returned as given. Every call takes the next line number.
    EXPECT_EQ(builder.NumberExternalLine(0, number), 0xFFFFFFu); // counter 0: even, white
    EXPECT_EQ(number, "1");
    EXPECT_EQ(builder.NumberExternalLine(0, number), 0xD2FAFAu);
    EXPECT_EQ(number, "2");
    EXPECT_EQ(builder.NumberExternalLine(0x123456, number), 0x123456u);
    EXPECT_EQ(number, "3");
}

TEST_F(LogLineBuilderTest, AHandSetLengthNeverReadsPastTheFrame) {
    BasicTelegram t;
    // A length of 200 is set by hand and the frame is never encapsulated, so the frame bytes stay
    // zero.
    t.m_length = 200;
    t.m_kind = TelegramStructure::KIND_TRT;
    t.m_time = monitortest::At(0);
    builder.SetFileOptions(false, true);
    builder.BuildTransmittedRadio(t, row);
    // Both the transmitted line and the receive error claiming 255 bytes stop at the same 35 raw
    // cells.
    EXPECT_EQ(row.raw.size(), 35u);
    // The all-zero frame shows checksum 00 and OK in the file line.
    EXPECT_NE(row.fileLine.find("|  00  |  OK  |"), std::string::npos);
    builder.BuildReceiveError(Broken(TelegramStructure::ERR_BODY, {0xA5, 0x5A}, 255), row);
    EXPECT_EQ(row.raw.size(), 35u);
}

} // namespace
