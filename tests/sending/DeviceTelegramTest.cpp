/*
 * Checks the sending-side telegram builders byte by byte: pushbutton, analog sensor, contact
 * sensor and window handle telegrams, plus the turn sequence that yields window handle positions.
 * Each test fills an input or passes a position, calls the static Build, then reads fixed offsets
 * of m_serialTelegram or compares the whole frame from FrameOf. In the full frames shown, byte 4
 * onward carries data, bytes 8 to 11 hold the sender ID high byte first, byte 12 is a status byte,
 * and the last byte is the low eight bits of the sum of bytes 2 to 12.
 */
#include "sending/AnalogSensorTelegram.h"
#include "sending/ContactSensorTelegram.h"
#include "sending/PushbuttonTelegram.h"
#include "sending/TurnSequence.h"
#include "sending/WindowHandleTelegram.h"

#include "FrameUtil.h"

#include <gtest/gtest.h>

using namespace sending;
using namespace TelegramStructure;
using sendingtest::Bytes;
using sendingtest::FrameOf;

namespace {

// Buttons set, then DATA_BYTE3 and status for a press, a release and an unassigned release.
struct SPushbuttonCase {
    const char* what;
    bool a0, b0, a1, b1;
    // push and release are the expected byte 4, and the statuses are the expected byte 12. In
    // every row release is push minus 0x10, and the status is 0x30 with one or two buttons set and
    // 0x20 with none, three or four.
    BYTE push, pushStatus, release, releaseStatus;
};

class PushbuttonTable : public testing::TestWithParam<SPushbuttonCase> {};

// The same telegram t is built four times, changing only pushed and unassignedRelease, so each
// Build has to rewrite bytes 4 and 12 rather than keep what the previous call left there.
TEST_P(PushbuttonTable, GivesTheDataByteAndStatus) {
    const SPushbuttonCase& c = GetParam();
    SPushbuttonInput in;
    in.senderId = 0x01020304;
    in.a0 = c.a0;
    in.b0 = c.b0;
    in.a1 = c.a1;
    in.b1 = c.b1;
    RPS_telegram t;

    in.pushed = true;
    ASSERT_EQ(CPushbuttonTelegram::Build(in, t), TRUE);
    EXPECT_EQ(t.m_serialTelegram[4], c.push) << "push";
    EXPECT_EQ(t.m_serialTelegram[12], c.pushStatus) << "push";

    in.pushed = false;
    ASSERT_EQ(CPushbuttonTelegram::Build(in, t), TRUE);
    EXPECT_EQ(t.m_serialTelegram[4], c.release) << "release";
    EXPECT_EQ(t.m_serialTelegram[12], c.releaseStatus) << "release";

    // With unassignedRelease set, a release gives 0x00 and status 0x20 in every row, whichever
    // buttons are set.
    in.unassignedRelease = true;
    ASSERT_EQ(CPushbuttonTelegram::Build(in, t), TRUE);
    EXPECT_EQ(t.m_serialTelegram[4], 0x00) << "unassigned release";
    EXPECT_EQ(t.m_serialTelegram[12], 0x20) << "unassigned release";
    // The flag applies to releases only.
    in.pushed = true;
    ASSERT_EQ(CPushbuttonTelegram::Build(in, t), TRUE);
    EXPECT_EQ(t.m_serialTelegram[4], c.push) << "push with the unassigned box";
    // Build copies the sender ID into m_id as well as into frame bytes 8 to 11.
    EXPECT_EQ(t.m_id, 0x01020304u);
}

// Nine button combinations. The what text only labels the row.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PushbuttonTable,
    testing::Values(SPushbuttonCase{"none", false, false, false, false, 0x10, 0x20, 0x00, 0x20},
                    SPushbuttonCase{"AO", true, false, false, false, 0x30, 0x30, 0x20, 0x30},
                    SPushbuttonCase{"AI", false, false, true, false, 0x10, 0x30, 0x00, 0x30},
                    SPushbuttonCase{"BO", false, true, false, false, 0x70, 0x30, 0x60, 0x30},
                    SPushbuttonCase{"BI", false, false, false, true, 0x50, 0x30, 0x40, 0x30},
                    SPushbuttonCase{"AO and BI", true, false, false, true, 0x35, 0x30, 0x25, 0x30},
                    SPushbuttonCase{"AO and AI", true, false, true, false, 0x31, 0x30, 0x21, 0x30},
                    SPushbuttonCase{"three", true, true, true, false, 0x70, 0x20, 0x60, 0x20},
                    SPushbuttonCase{"four", true, true, true, true, 0x70, 0x20, 0x60, 0x20}));

TEST(PushbuttonTelegram, FramesAWholeRadioTelegram) {
    SPushbuttonInput in;
    in.senderId = 0xFF800000;
    in.a0 = true;
    in.pushed = true;
    RPS_telegram t;
    ASSERT_EQ(CPushbuttonTelegram::Build(in, t), TRUE);
    // Checksum traced: 0x6B + 0x05 + 0x30 + 0xFF + 0x80 + 0x30 = 0x24F, and its low byte 0x4F ends
    // the frame. The 14 frame bytes mean m_length is 11.
    EXPECT_EQ(FrameOf(t), (Bytes{0xA5, 0x5A, 0x6B, 0x05, 0x30, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x00,
                                 0x00, 0x30, 0x4F}));
    EXPECT_EQ(t.m_kind, KIND_TRT);
    EXPECT_STREQ(CPushbuttonTelegram::PushCaption(true), "Release");
    EXPECT_STREQ(CPushbuttonTelegram::PushCaption(false), "Push");
}

TEST(AnalogSensorTelegram, SendsTheChannelsAndTheModuleCode) {
    SAnalogSensorInput in;
    in.senderId = 0xFF800000;
    in.channel2 = 255;
    in.channel1 = 128;
    in.channel0 = 0;
    in.moduleCode = {true, false, false, true}; // boxes 43 and 375
    _4BS_telegram t;
    CAnalogSensorTelegram::Build(in, t);
    // channel2, channel1 and channel0 land in bytes 4, 5 and 6 in that order. The module code
    // flags fill byte 7 from bit 3 down to bit 0, so {true, false, false, true} gives 0x08 + 0x01
    // = 0x09. Checksum: 0x6B + 0x07 + 0xFF + 0x80 + 0x09 + 0xFF + 0x80 = 0x379, giving 0x79.
    EXPECT_EQ(FrameOf(t), (Bytes{0xA5, 0x5A, 0x6B, 0x07, 0xFF, 0x80, 0x00, 0x09, 0xFF, 0x80, 0x00,
                                 0x00, 0x00, 0x79}));
}

TEST(AnalogSensorTelegram, KeepsTheLowEightBitsAndTheRepeaterCount) {
    SAnalogSensorInput in;
    in.channel2 = 256 + 5;
    in.channel1 = 1;
    in.channel0 = 2;
    in.moduleCode = {false, true, true, false};
    in.repeaterCount = 3;
    _4BS_telegram t;
    CAnalogSensorTelegram::Build(in, t);
    // 256 + 5 keeps only its low byte 0x05. {false, true, true, false} sets bits 2 and 1, giving
    // 0x06.
    EXPECT_EQ(Bytes(t.m_serialTelegram + 4, t.m_serialTelegram + 8),
              (Bytes{0x05, 0x01, 0x02, 0x06}));
    // The repeater count goes to status byte 12. Left unset in the previous test, that byte was
    // 0x00.
    EXPECT_EQ(t.m_serialTelegram[12], 0x03);
}

TEST(ContactSensorTelegram, PacksContactAndLearn) {
    struct SCase {
        bool open, learn;
        BYTE data;
    };
    // Data byte per case: 0x09 when closed and not learning. Opening clears bit 0, learning clears
    // bit 3, and both together give 0x00.
    for (const SCase& c : {SCase{false, false, 0x09}, SCase{true, false, 0x08},
                           SCase{false, true, 0x01}, SCase{true, true, 0x00}}) {
        SContactSensorInput in;
        in.senderId = 0x00001234;
        in.open = c.open;
        in.learn = c.learn;
        _1BS_telegram t;
        ASSERT_EQ(CContactSensorTelegram::Build(in, t), TRUE);
        // The expected checksum is recomputed per case from the only nonzero bytes after the
        // preamble, so each data byte gets its own checksum.
        EXPECT_EQ(FrameOf(t),
                  (Bytes{0xA5, 0x5A, 0x6B, 0x06, c.data, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34,
                         0x00, static_cast<BYTE>(0x6B + 0x06 + c.data + 0x12 + 0x34)}))
            << "open " << c.open << " learn " << c.learn;
    }
    EXPECT_STREQ(CContactSensorTelegram::ContactCaption(true), "Opened");
    EXPECT_STREQ(CContactSensorTelegram::ContactCaption(false), "Closed");
}

TEST(WindowHandleTelegram, SendsThePositionCodeInTheUpperNibble) {
    struct SCase {
        EHandlePosition position;
        BYTE code;
    };
    for (const SCase& c :
         {SCase{EHandlePosition::Deg0, 0xD}, SCase{EHandlePosition::Deg90, 0xC},
          SCase{EHandlePosition::Deg180, 0xF}, SCase{EHandlePosition::Deg270, 0xE}}) {
        EXPECT_EQ(CWindowHandleTelegram::Code(c.position), c.code);
        RPS_telegram t;
        t.m_data = 0x12345678; // whatever an earlier telegram left
        ASSERT_EQ(CWindowHandleTelegram::Build(c.position, 0x0010036A, t), TRUE);
        // The position code sits in the upper nibble with the lower nibble zero. Bytes 5 to 7 must
        // be zero despite the stale m_data, so Build overwrites them.
        EXPECT_EQ(t.m_serialTelegram[4], c.code << 4);
        EXPECT_EQ(Bytes(t.m_serialTelegram + 5, t.m_serialTelegram + 8), Bytes(3, 0));
        EXPECT_EQ(t.m_serialTelegram[12], 0x20);
    }
    RPS_telegram t;
    CWindowHandleTelegram::Build(EHandlePosition::Deg270, CWindowHandleTelegram::kDefaultSenderId,
                                 t);
    // The frame shows kDefaultSenderId as 0x0010036A, the same ID the loop passed. Checksum: 0x6B
    // + 0x05 + 0xE0 + 0x10 + 0x03 + 0x6A + 0x20 = 0x1ED, giving 0xED.
    EXPECT_EQ(FrameOf(t), (Bytes{0xA5, 0x5A, 0x6B, 0x05, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x10, 0x03,
                                 0x6A, 0x20, 0xED}));
}

TEST(TurnSequence, RunsThroughThePositionsAndStartsAgain) {
    CTurnSequence s;
    ASSERT_EQ(s.Parse("0,90,270,90,0"), CTurnSequence::EParse::Ok);
    using P = EHandlePosition;
    // Seven Next calls over five positions: after the last 0, Next starts again at the first
    // position, giving 0 and then 90.
    for (P expected : {P::Deg0, P::Deg90, P::Deg270, P::Deg90, P::Deg0, P::Deg0, P::Deg90})
        EXPECT_EQ(s.Next(), expected);
}

TEST(TurnSequence, RefusesAnythingButTheFourNumbers) {
    struct SCase {
        const char* text;
        CTurnSequence::EParse result;
    };
    using R = CTurnSequence::EParse;
    // Only the texts 0, 90, 180 and 270 joined by single commas pass. Spaces, empty items, a
    // leading or trailing comma, a leading zero, another separator or any other angle give
    // Incorrect. An empty or blank-only text gives Empty.
    for (const SCase& c :
         {SCase{"0,90,180,90", R::Ok}, SCase{"270", R::Ok}, SCase{"0, 90", R::Incorrect},
          SCase{"0,45", R::Incorrect}, SCase{"0,,90", R::Incorrect}, SCase{"0,90,", R::Incorrect},
          SCase{",0", R::Incorrect}, SCase{"00", R::Incorrect}, SCase{"0;90", R::Incorrect},
          SCase{"", R::Empty}, SCase{"   ", R::Empty}}) {
        CTurnSequence s;
        // A two-position sequence is loaded first, so the size check can tell whether a refused
        // text changed it.
        ASSERT_EQ(s.Parse("180,0"), R::Ok);
        EXPECT_EQ(s.Parse(c.text), c.result) << '"' << c.text << '"';
        if (c.result != R::Ok) { // a refused text keeps the sequence before it
            EXPECT_EQ(s.Positions().size(), 2u);
        }
    }
}

} // namespace
