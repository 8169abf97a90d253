/*
 * Exercises BasicTelegram, which both decodes serial frames that were already loaded into its byte
 * buffer and builds outgoing frames from its fields. A frame is two sync bytes (0xA5 0x5A), a
 * header byte carrying the kind in its top three bits and the length L in its low five bits, then
 * L bytes ending in a checksum, so L + 3 bytes in all. decapsulateRRT and decapsulateRCT read the
 * buffer into the fields, and encapsulateTRT and encapsulateTCT write the fields into the buffer.
 * A failure is stored as a code that GetError hands out once. The tests also pin down how copying
 * and moving treat that stored code.
 */
#include "TelegramTestUtil.h"
#include "linkwell/BasicTelegram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

using namespace TelegramStructure;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Makes the protected parts reachable for the tests.
class ProbeTelegram : public BasicTelegram {
public:
    using BasicTelegram::clearVar;
    using BasicTelegram::SetError;
};

// A fresh telegram has every field zero or empty. Its error holder reads 0xFFFFFFFF, the value
// that stands for no stored error in every test here.
TEST(BasicTelegram, NewTelegramIsEmpty) {
    BasicTelegram t;
    EXPECT_EQ(t.m_length, 0);
    EXPECT_EQ(t.m_kind, 0);
    EXPECT_EQ(t.m_valid, FALSE);
    EXPECT_TRUE(t.m_typeName.empty());
    EXPECT_TRUE(t.m_dataBytes.empty());
    EXPECT_EQ(t.m_data, 0);
    EXPECT_EQ(t.m_time, SYSTEMTIME{});
    for (BYTE b : t.m_serialTelegram)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(t.GetError(), 0xFFFFFFFFu);
}

TEST(BasicTelegram, DecodesReceivedRpsFrame) {
    BasicTelegram t;
    // Header 0x0B is kind 0 with L = 11. Then come ORG 5, data 30 00 00 00, ID 00 12 34 56 and
    // status 0x30. The checksum 0x0C is the low byte of 0x0B+0x05+0x30+0x12+0x34+0x56+0x30 =
    // 0x10C.
    testutil::loadFrame(t, {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34,
                            0x56, 0x30, 0x0C});
    ASSERT_EQ(t.decapsulateRRT(), TRUE);
    EXPECT_EQ(t.m_org, 5);
    EXPECT_EQ(t.m_kind, 0);
    // The four data bytes are read big-endian into m_data.
    EXPECT_EQ(t.m_data, 0x30000000);
    EXPECT_EQ(t.m_id, 0x00123456u);
    EXPECT_EQ(t.m_status, 0x30);
    EXPECT_EQ(t.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(t.m_valid, TRUE);
    EXPECT_EQ(t.GetError(), 0xFFFFFFFFu);
}

TEST(BasicTelegram, RepeatedTelegramGetsHashMark) {
    BasicTelegram t;
    // Status 0x31 raises the checksum to 0x0D. The nonzero low nibble of the status makes the
    // decoder append '#' to the type name.
    testutil::loadFrame(t, {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34,
                            0x56, 0x31, 0x0D});
    ASSERT_EQ(t.decapsulateRRT(), TRUE);
    EXPECT_EQ(t.m_valid, TRUE);
    EXPECT_EQ(t.m_typeName, "RPS-KBX6x#");
}

TEST(BasicTelegram, WrongChecksumStillDecodesEveryField) {
    BasicTelegram rrt;
    testutil::loadFrame(rrt, {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34,
                              0x56, 0x30, 0x0D});
    // A code already present is overwritten, so the 604 checked below comes from this decode and
    // not from earlier state.
    rrt.m_errorCode = 600;
    // A bad checksum does not make decapsulateRRT return FALSE. It clears m_valid and stores 604,
    // and every field is still decoded.
    EXPECT_EQ(rrt.decapsulateRRT(), TRUE);
    EXPECT_EQ(rrt.m_valid, FALSE);
    EXPECT_EQ(rrt.m_errorCode, 604u);
    EXPECT_EQ(rrt.m_id, 0x00123456u);
    EXPECT_EQ(rrt.m_data, 0x30000000);
    EXPECT_EQ(rrt.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(rrt.GetError(), 604u);
    // GetError resets the holder after returning it, so a second call sees the no-error value.
    EXPECT_EQ(rrt.GetError(), 0xFFFFFFFFu) << "reading the code consumes it";

    BasicTelegram rct;
    // Header 0x83 is kind 4 with L = 3. The bytes sum to 0x83+0x8C+0x08 = 0x117, so the checksum
    // should be 0x17, but the frame carries 0x18.
    testutil::loadFrame(rct, {0xA5, 0x5A, 0x83, 0x8C, 0x08, 0x18});
    BYTE data[29] = {};
    BYTE count = 0xEE;
    // Unlike decapsulateRRT, decapsulateRCT returns FALSE on a bad checksum and leaves the
    // caller's count untouched.
    EXPECT_EQ(rct.decapsulateRCT(data, &count), FALSE);
    EXPECT_EQ(rct.m_errorCode, 604u);
    EXPECT_EQ(count, 0xEE) << "no data handed out for a broken answer";
}

TEST(BasicTelegram, ChecksumSumsHeaderToLastBodyByte) {
    BasicTelegram t;
    testutil::loadFrame(t, {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34,
                            0x56, 0x30, 0x00});
    BYTE sum = 0;
    // Even when the stored byte does not match, the computed sum is written through the pointer,
    // which lets a caller patch the frame as on the next lines.
    EXPECT_EQ(t.checksum(&sum), FALSE);
    EXPECT_EQ(sum, 0x0C);
    t.m_serialTelegram[13] = 0x0C;
    // A null pointer only suppresses the output; the check still runs.
    EXPECT_EQ(t.checksum(nullptr), TRUE);
}

TEST(BasicTelegram, FourByteDataWithTopBitSetStaysPositive) {
    BasicTelegram t;
    testutil::loadFrame(t, testutil::radioFrame(0x07, {0x80, 0, 0, 0, 1, 2, 3, 4}, 0x00));
    t.decapsulateRRT();
    // m_data is 64-bit, so a top byte of 0x80 is not sign-extended into a negative value.
    EXPECT_EQ(t.m_data, 0x80000000LL);
    EXPECT_GT(t.m_data, 0);
    EXPECT_EQ(t.m_id, 0x01020304u);
}

TEST(BasicTelegram, SixDataBytesRoundTrip) {
    BasicTelegram t;
    // ORG 0x0A carries six data bytes followed by a two-byte ID, within the same eight body bytes
    // that ORG 5 splits into 4 + 4.
    testutil::loadFrame(t, testutil::radioFrame(0x0A, {1, 2, 3, 4, 5, 6, 0xAB, 0xCD}, 0x00));
    t.decapsulateRRT();
    EXPECT_EQ(t.m_data, 0x010203040506LL);
    EXPECT_EQ(t.m_id, 0xABCDu);
    EXPECT_EQ(t.m_typeName, "6DT");

    BasicTelegram out;
    // encapsulateTRT builds from m_length and m_org, so both must be set by hand.
    out.m_length = 11;
    out.m_org = 0x0A;
    out.m_data = t.m_data;
    out.m_id = t.m_id;
    ASSERT_EQ(out.encapsulateTRT(), TRUE);
    EXPECT_THAT(std::vector<BYTE>(out.m_serialTelegram + 4, out.m_serialTelegram + 12),
                ElementsAre(1, 2, 3, 4, 5, 6, 0xAB, 0xCD));
}

TEST(BasicTelegram, OtherOrgKeepsDataBytesAndTrailingId) {
    // ORG 0x20 with L = 10: three data bytes, then a 32-bit ID, status, checksum.
    std::vector<BYTE> f{0xA5, 0x5A, 0x0A, 0x20, 0x11, 0x22, 0x33, 0xDE, 0xAD, 0xBE, 0xEF, 0x02};
    unsigned sum = 0;
    // The checksum is summed from the header byte (index 2) through the status byte.
    for (size_t i = 2; i < f.size(); ++i)
        sum += f[i];
    f.push_back(static_cast<BYTE>(sum));
    BasicTelegram t;
    testutil::loadFrame(t, f);
    ASSERT_EQ(t.decapsulateRRT(), TRUE);
    // The data count is L minus 7, that is, ORG, a 4-byte ID, status and checksum subtracted: 10 -
    // 7 = 3. The data starts right after the ORG, at index 4.
    EXPECT_EQ(t.m_dataCount, 3);
    EXPECT_EQ(t.m_dataOffset, 4);
    EXPECT_THAT(t.m_dataBytes, ElementsAre(0x11, 0x22, 0x33));
    EXPECT_EQ(t.m_id, 0xDEADBEEFu);
    EXPECT_EQ(t.m_status, 0x02);
    EXPECT_EQ(t.m_typeName, "UNKNOWN#");

    BasicTelegram shortOne;
    // With L = 4 the subtraction would go negative, so the variable-length decode is skipped
    // entirely.
    testutil::loadFrame(shortOne, {0xA5, 0x5A, 0x04, 0x20, 0x01, 0x02, 0x27});
    shortOne.decapsulateRRT();
    EXPECT_EQ(shortOne.m_dataCount, 0) << "below L = 7 nothing is decoded";
    EXPECT_TRUE(shortOne.m_dataBytes.empty());
}

// One row of the type-name table. The three bytes feed radioFrame, and name is the expected
// m_typeName.
struct TypeNameCase {
    BYTE org;
    BYTE status;
    BYTE dataByte3;
    const char* name;
};

// Lets gtest print a readable case name instead of raw bytes when a row fails.
void PrintTo(const TypeNameCase& c, std::ostream* os) {
    *os << "ORG " << int(c.org) << " status " << int(c.status) << " -> " << c.name;
}

class TypeNameTest : public testing::TestWithParam<TypeNameCase> {};

TEST_P(TypeNameTest, FollowsOrgStatusAndDataBits) {
    const TypeNameCase& c = GetParam();
    BasicTelegram t;
    testutil::loadFrame(t, testutil::radioFrame(c.org, {c.dataByte3, 0, 0, 0, 0, 0, 0, 1},
                                                c.status));
    ASSERT_EQ(t.decapsulateRRT(), TRUE);
    EXPECT_EQ(t.m_typeName, c.name);
}

// For ORG 5, statuses 0x00 and 0x10 give KBX61. Status 0x20 chooses by the top three bits of the
// first data byte: 000 or 011 give KBX6x, 110 or 111 give WHG40xx, and the rest give plain RPS.
// Status 0x30 gives KBX6x. Across all ORGs, a status with a nonzero low nibble appends '#', and an
// ORG outside 5 to 11 gives UNKNOWN.
INSTANTIATE_TEST_SUITE_P(
    EveryOrgFamily, TypeNameTest,
    testing::Values(TypeNameCase{5, 0x00, 0x00, "RPS-KBX61"}, TypeNameCase{5, 0x10, 0x00, "RPS-KBX61"},
                    TypeNameCase{5, 0x20, 0x00, "RPS-KBX6x"}, TypeNameCase{5, 0x20, 0x60, "RPS-KBX6x"},
                    TypeNameCase{5, 0x20, 0xC0, "RPS-WHG40xx"}, TypeNameCase{5, 0x20, 0xE0, "RPS-WHG40xx"},
                    TypeNameCase{5, 0x20, 0x20, "RPS"}, TypeNameCase{5, 0x20, 0x40, "RPS"},
                    TypeNameCase{5, 0x20, 0x80, "RPS"}, TypeNameCase{5, 0x20, 0xA0, "RPS"},
                    TypeNameCase{5, 0x30, 0xC0, "RPS-KBX6x"}, TypeNameCase{5, 0x2F, 0xC0, "RPS-WHG40xx#"},
                    TypeNameCase{6, 0x00, 0x09, "1BS-SNV85"}, TypeNameCase{6, 0x10, 0x09, "1BS-DQS50"},
                    TypeNameCase{6, 0x20, 0x09, "1BS"}, TypeNameCase{6, 0x30, 0x09, "1BS"},
                    TypeNameCase{7, 0x00, 0x00, "4BS-SNV7x"}, TypeNameCase{7, 0x10, 0x00, "4BS"},
                    TypeNameCase{7, 0x30, 0x00, "4BS"}, TypeNameCase{7, 0x01, 0x00, "4BS-SNV7x#"},
                    TypeNameCase{8, 0x00, 0x00, "CREC"}, TypeNameCase{9, 0x00, 0x00, "SYS"},
                    TypeNameCase{10, 0x00, 0x00, "6DT"}, TypeNameCase{11, 0x00, 0x00, "MDA"},
                    TypeNameCase{11, 0x8F, 0x00, "MDA#"}, TypeNameCase{4, 0x00, 0x00, "UNKNOWN"}));

TEST(BasicTelegram, EncapsulateTrtBuildsKindThreeFrame) {
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = 0x05;
    t.m_status = 0x30;
    t.m_data = 0x70000000;
    t.m_id = 0x00123456;
    ASSERT_EQ(t.encapsulateTRT(), TRUE);
    // Header 0x6B = (3 << 5) | 11. Checksum 0xAC is the low byte of
    // 0x6B+0x05+0x70+0x12+0x34+0x56+0x30 = 0x1AC.
    EXPECT_THAT(testutil::frameBytes(t), ElementsAre(0xA5, 0x5A, 0x6B, 0x05, 0x70, 0x00, 0x00, 0x00,
                                                     0x00, 0x12, 0x34, 0x56, 0x30, 0xAC));
    EXPECT_EQ(t.m_kind, 3);
    EXPECT_EQ(t.m_valid, TRUE);
    EXPECT_EQ(t.m_typeName, "RPS-KBX6x");
}

TEST(BasicTelegram, EncapsulateTrtRefusesOrgWithoutLayout) {
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = 0x20;
    // ORG 0x20 decodes with a variable layout but has no encode layout, so the build stops with
    // 608.
    EXPECT_EQ(t.encapsulateTRT(), FALSE);
    EXPECT_EQ(t.GetError(), 608u);
    EXPECT_EQ(t.m_valid, FALSE);
}

TEST(BasicTelegram, EncapsulateTctBuildsCommandFrame) {
    BasicTelegram t;
    const BYTE data[] = {0x08};
    ASSERT_EQ(t.encapsulateTCT(0xAB, data, 1), TRUE);
    // Header 0xA3 is kind 5 with L = 3, made of ORG, one data byte and checksum. The checksum is
    // 0xA3+0xAB+0x08 = 0x156, giving 0x56.
    EXPECT_THAT(testutil::frameBytes(t), ElementsAre(0xA5, 0x5A, 0xA3, 0xAB, 0x08, 0x56));
    EXPECT_EQ(t.m_kind, 5);
    EXPECT_EQ(t.m_typeName, "TCT");
    EXPECT_EQ(t.m_org, 0xAB);
}

TEST(BasicTelegram, EncapsulateTctAllowsAtMostTwentyNineDataBytes) {
    BYTE data[30];
    for (int i = 0; i < 30; ++i)
        data[i] = static_cast<BYTE>(i + 1);

    BasicTelegram ok;
    ASSERT_EQ(ok.encapsulateTCT(0x10, data, 29), TRUE);
    // L = 29 data bytes + ORG + checksum = 31, which is the most the five length bits hold. The
    // header is therefore (5 << 5) | 31 = 0xBF.
    EXPECT_EQ(ok.m_length, 31);
    EXPECT_EQ(ok.m_serialTelegram[2], 0xBF);
    EXPECT_EQ(ok.checksum(nullptr), TRUE);
    // Index 3 holds the ORG and indices 4 to 32 the data, so index 32 is the 29th byte, whose
    // value is 29. The checksum sits at index 33.
    EXPECT_EQ(ok.m_serialTelegram[32], 29);

    BasicTelegram tooMany;
    EXPECT_EQ(tooMany.encapsulateTCT(0x10, data, 30), FALSE);
    EXPECT_EQ(tooMany.GetError(), 609u);
    // The refusal happens after m_length is computed as 30 + 2, so that field is left at 32. The
    // buffer and the type name stay untouched.
    EXPECT_EQ(tooMany.m_length, 32) << "only the length changes";
    EXPECT_EQ(tooMany.m_serialTelegram[0], 0);
    EXPECT_TRUE(tooMany.m_typeName.empty());
}

TEST(BasicTelegram, DecapsulateRctHandsOutDataBytes) {
    BasicTelegram built;
    const BYTE payload[] = {0xFF, 0x80, 0x00, 0x00};
    built.encapsulateTCT(0x98, payload, 4);

    BasicTelegram t;
    t.m_length = built.m_length;
    // Only m_length and the frame bytes are carried over, so decapsulateRCT has to recover ORG,
    // kind and data from the bytes alone.
    std::copy(built.m_serialTelegram, built.m_serialTelegram + 35, t.m_serialTelegram);
    BYTE data[29] = {};
    BYTE count = 0;
    ASSERT_EQ(t.decapsulateRCT(data, &count), TRUE);
    EXPECT_EQ(t.m_typeName, "RCT");
    EXPECT_EQ(t.m_org, 0x98);
    EXPECT_EQ(count, 4);
    EXPECT_THAT(std::vector<BYTE>(data, data + 4), ElementsAreArray(payload));
}

TEST(BasicTelegram, ResultCodeTexts) {
    const std::pair<UINT, const char*> table[] = {
        {601, "The length value of SERIAL TELEGRAM was incorrectly received"},
        {602, "The sync bytes of SERIAL TELEGRAM were incorectly received"},
        {603, "The body of SERIAL TELEGRAM was incorectly received"},
        {604, "The checksum byte of the SERIAL TELEGRAM was not valid"},
        {605, "There was an error during waitcommevent"},
        {606, "Timeout while waiting for the synchronisation bytes"},
        {607, "Receiving telegram buffer overflow"},
        {608, "Unknown ORG, don't know how to decapsulate telegram"},
        {609, "Too many data bytes for the encapsulation, there can be max. 30"},
        {600, "Unknown error number"},
        {610, "Unknown error number"},
    };
    BasicTelegram t;
    for (const auto& [code, text] : table) {
        std::string s;
        // FormatErrorMsg returns TRUE even for codes outside 601 to 609; those codes get the
        // generic text.
        EXPECT_EQ(t.FormatErrorMsg(code, s), TRUE);
        EXPECT_EQ(s, text) << code;
    }
}

// Copy construction takes the source's stored code. Copy assignment copies every other member but
// keeps the target's own code.
TEST(BasicTelegram, CopyKeepsErrorHolderRulesApart) {
    ProbeTelegram source;
    source.SetError(604);
    source.m_typeName = "4BS";
    source.m_dataBytes = {1, 2};
    source.m_time.wMilliseconds = 999;

    BasicTelegram copied(source);
    EXPECT_EQ(copied.m_typeName, "4BS");
    EXPECT_EQ(copied.GetError(), 604u) << "copy construction copies the code";

    ProbeTelegram assigned;
    assigned.SetError(609);
    // The cast selects BasicTelegram's own assignment operator, which is the one under test.
    static_cast<BasicTelegram&>(assigned) = source;
    EXPECT_EQ(assigned.m_typeName, "4BS");
    EXPECT_EQ(assigned.m_time.wMilliseconds, 999);
    EXPECT_THAT(assigned.m_dataBytes, ElementsAre(1, 2));
    EXPECT_EQ(assigned.GetError(), 609u) << "assignment keeps the target's holder";
}

TEST(BasicTelegram, MoveFollowsTheSameErrorHolderRules) {
    ProbeTelegram source;
    source.SetError(604);
    source.m_typeName = "4BS";
    source.m_dataBytes = {1, 2};
    source.m_serialTelegram[7] = 0x42;
    source.m_id = 0x123;

    // Move construction and move assignment mirror the copy rules exactly. The source is not
    // inspected after the move.
    BasicTelegram moved(std::move(static_cast<BasicTelegram&>(source)));
    EXPECT_EQ(moved.m_typeName, "4BS");
    EXPECT_THAT(moved.m_dataBytes, ElementsAre(1, 2));
    EXPECT_EQ(moved.m_serialTelegram[7], 0x42);
    EXPECT_EQ(moved.GetError(), 604u) << "move construction carries the code";

    ProbeTelegram assigned;
    assigned.SetError(609);
    static_cast<BasicTelegram&>(assigned) = std::move(moved);
    EXPECT_EQ(assigned.m_typeName, "4BS");
    EXPECT_THAT(assigned.m_dataBytes, ElementsAre(1, 2));
    EXPECT_EQ(assigned.m_id, 0x123u);
    EXPECT_EQ(assigned.GetError(), 609u) << "move assignment keeps the target's holder";
}

TEST(BasicTelegram, HandSetLengthNeverReachesPastTheFrame) {
    BasicTelegram t;
    // The value 200 is far larger than any length the header's five bits can hold.
    t.m_length = 200;
    BYTE sum = 0x55;
    // The checksum refuses to sum past the buffer. It returns FALSE and does not write to the
    // output at all.
    EXPECT_EQ(t.checksum(&sum), FALSE);
    EXPECT_EQ(sum, 0x55);
    // The decode still returns TRUE but marks the telegram invalid.
    EXPECT_EQ(t.decapsulateRRT(), TRUE);
    EXPECT_EQ(t.m_valid, FALSE);
    t.m_org = 5;
    // With a known ORG the build succeeds, because encapsulateTRT sets the length from the layout
    // rather than using 200.
    EXPECT_EQ(t.encapsulateTRT(), TRUE);
}

} // namespace
