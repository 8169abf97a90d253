/*
 * Checks the on-air telegram classes' check-value helpers and their clearVar with GoogleTest. A
 * parameterised suite writes data bytes from frame position 3 on and sets m_length to their count.
 * It compares Air8BitCRC and AirChecksum8Bit with values worked by hand and shows that neither one
 * writes. Separate tests cover the 4-bit check, which does write into the last byte, and lengths
 * for which no check may touch the frame. A second parameterised suite dirties each of the eleven
 * classes, runs clearVar and expects that class's org and length, kind 7, and a frame that is zero
 * after the header.
 */
#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/CREC_AIR.h"
#include "linkwell/MDA_AIR.h"
#include "linkwell/RPS_AIR.h"
#include "linkwell/SYS_AIR.h"
#include "linkwell/T1S_AIR.h"
#include "linkwell/T2S_AIR.h"
#include "linkwell/U1S_AIR.h"
#include "linkwell/U2S_AIR.h"
#include "linkwell/_1BS_AIR.h"
#include "linkwell/_4BS_AIR.h"
#include "linkwell/_6DT_AIR.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

using namespace TelegramStructure;
using testing::Each;

namespace {

// Copies the whole fixed-size frame, not just m_length bytes, so comparisons also catch writes
// past the telegram's end.
std::vector<BYTE> wholeFrame(const BasicTelegram& t) {
    return {t.m_serialTelegram, t.m_serialTelegram + SERIAL_TELEGRAM_SIZE};
}

// ---- check values -------------------------------------------------------------------

struct CheckCase {
    const char* label;
    // The last byte is the check position: the CRC covers it, while the sum stops before it.
    std::vector<BYTE> bytes; // frame positions 3..L+2
    BYTE crc;
    BYTE sum; // of all but the last byte
};
// Prints only the label, so gtest names the case instead of dumping the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.label;
}

class AirCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(AirCheckTest, ComputesOverOnAirBytes) {
    const CheckCase& c = GetParam();
    BasicTelegram_AIR t;
    t.m_serialTelegram[2] = 0x77; // the header is never part of a check
    // Data starts at position 3, because positions 0..2 hold the frame start and the header.
    std::copy(c.bytes.begin(), c.bytes.end(), t.m_serialTelegram + 3);
    // The checks go by m_length alone; the odd header byte above shows the header's own length
    // nibble is not consulted.
    t.m_length = static_cast<BYTE>(c.bytes.size());
    const std::vector<BYTE> before = wholeFrame(t);

    EXPECT_EQ(t.Air8BitCRC(), c.crc);
    EXPECT_EQ(t.AirChecksum8Bit(), c.sum);
    EXPECT_EQ(wholeFrame(t), before) << "the 8-bit checks only read";
}

// First case traced: 0x01 becomes 0x80 after seven shifts, and the eighth shifts the top bit out
// and XORs 0x07; eight more shifts for the zero byte go through 0xC7 and 0x89 to 0x15. The sum
// sees only 0x01. In the catalogue case the sum stops before '9': 0x31 + ... + 0x38 = 0x1A4, kept
// as 0xA4.
INSTANTIATE_TEST_SUITE_P(
    Vectors, AirCheckTest,
    testing::Values(
        // One data byte and the still empty check position.
        CheckCase{"DataByteThenCheckPosition", {0x01, 0x00}, 0x15, 0x01},
        // The catalogue check value of CRC-8 with polynomial 0x07, initial value 0.
        CheckCase{"CatalogueCheckValue", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xF4, 0xA4},
        CheckCase{"SumWrapsAround", {0xF0, 0x33, 0x00}, 0xAA, 0x23}),
    [](const auto& tested) { return std::string(tested.param.label); });

// The 4-bit check reads the whole last byte, high nibble included, and writes its result into that
// byte's low nibble, keeping the high nibble.
TEST(BasicTelegramAir, FourBitCheckFoldsSumIntoLowNibble) {
    BasicTelegram_AIR t;
    const BYTE bytes[] = {0x27, 0xAB, 0xCD, 0xE0};
    std::memcpy(t.m_serialTelegram + 3, bytes, sizeof bytes);
    t.m_length = 4;
    // 0x27 + 0xAB + 0xCD + 0xE0 = 0x27F, 0x7F modulo 256; 0x7 + 0xF = 0x16, low nibble 6.
    EXPECT_EQ(t.AirChecksum4Bit(), 0x06);
    // Position 6 is the last of the four bytes (3 + 4 - 1), so 0xE0 becomes 0xE6.
    EXPECT_EQ(t.m_serialTelegram[6], 0xE6);
    EXPECT_EQ(t.m_serialTelegram[7], 0x00);
}

// The frame is filled with 0x11 so that any write would show; for each length tried, zero
// included, all three checks must give 0 and leave the frame as it was.
TEST(BasicTelegramAir, ChecksNeverReachOutsideTheFrame) {
    for (BYTE length : {BYTE{0}, BYTE{33}, BYTE{200}}) {
        BasicTelegram_AIR t;
        std::fill(std::begin(t.m_serialTelegram), std::end(t.m_serialTelegram), BYTE{0x11});
        t.m_length = length;
        // The unary plus promotes the BYTE, so a failure message prints a number rather than a
        // character.
        EXPECT_EQ(t.Air8BitCRC(), 0) << +length;
        EXPECT_EQ(t.AirChecksum8Bit(), 0) << +length;
        EXPECT_EQ(t.AirChecksum4Bit(), 0) << +length;
        EXPECT_THAT(wholeFrame(t), Each(0x11)) << +length;
    }
}

// ---- clearVar -----------------------------------------------------------------------

// Dirties the telegram, clears it and hands back its telegram part.
template <class T> BasicTelegram clearedAfterUse() {
    T t;
    // Every byte, the header included, is dirtied, so the test shows that clearVar rewrites the
    // whole frame.
    std::fill(std::begin(t.m_serialTelegram), std::end(t.m_serialTelegram), BYTE{0xEE});
    t.m_id = 0x12345678;
    // org, length and kind are zeroed, so the expected per-class values can only come from
    // clearVar itself.
    t.m_org = 0;
    t.m_length = 0;
    t.m_kind = 0;
    t.clearVar();
    // Returning by value keeps only the BasicTelegram part, which is all the suite compares.
    return t;
}

struct ClearCase {
    const char* label;
    // A factory per class lets one table cover telegram types that share no common template
    // argument.
    std::function<BasicTelegram()> cleared;
    BYTE org;
    BYTE length;
};
void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.label;
}

class AirClearTest : public testing::TestWithParam<ClearCase> {};

TEST_P(AirClearTest, WritesKindSevenHeader) {
    const ClearCase& c = GetParam();
    const BasicTelegram t = c.cleared();
    EXPECT_EQ(t.m_org, c.org);
    EXPECT_EQ(t.m_length, c.length);
    EXPECT_EQ(t.m_kind, 7);
    EXPECT_EQ(t.m_id, 0u);
    // Apart from the three start bytes the frame must be zero; position 2 packs 0xE0 with the
    // length, for example 0xE6 for T2S's length of 6.
    std::vector<BYTE> expected(SERIAL_TELEGRAM_SIZE, 0);
    expected[0] = 0xA5;
    expected[1] = 0x5A;
    expected[2] = static_cast<BYTE>(0xE0 | c.length);
    EXPECT_EQ(wholeFrame(t), expected);
}

// Each row gives the org byte and the telegram length that the class's clearVar must restore.
INSTANTIATE_TEST_SUITE_P(EveryClass, AirClearTest,
                         testing::Values(ClearCase{"T1S", clearedAfterUse<T1S_AIR>, 2, 4},
                                         ClearCase{"U1S", clearedAfterUse<U1S_AIR>, 1, 4},
                                         ClearCase{"T2S", clearedAfterUse<T2S_AIR>, 6, 6},
                                         ClearCase{"U2S", clearedAfterUse<U2S_AIR>, 5, 6},
                                         ClearCase{"RPS", clearedAfterUse<RPS_AIR>, 0xF6, 8},
                                         ClearCase{"1BS", clearedAfterUse<_1BS_AIR>, 0xD5, 8},
                                         ClearCase{"CREC", clearedAfterUse<CREC_AIR>, 0xA3, 8},
                                         ClearCase{"4BS", clearedAfterUse<_4BS_AIR>, 0xA5, 11},
                                         ClearCase{"SYS", clearedAfterUse<SYS_AIR>, 0xA4, 11},
                                         ClearCase{"6DT", clearedAfterUse<_6DT_AIR>, 0xD6, 11},
                                         ClearCase{"MDA", clearedAfterUse<MDA_AIR>, 0xD3, 5}),
                         [](const auto& tested) { return std::string(tested.param.label); });

// clearVar also resets the fields that each class adds, not only the shared ones.
TEST(AirTelegram, ClearVarClearsOwnAndTypedFields) {
    _1BS_AIR oneBs;
    oneBs.m_battery = 1;
    oneBs.m_dataByte = 0x42;
    oneBs.m_learn = 1;
    oneBs.m_data = 0x99;
    oneBs.clearVar();
    EXPECT_EQ(oneBs.m_battery, 0);
    EXPECT_EQ(oneBs.m_dataByte, 0);
    EXPECT_EQ(oneBs.m_learn, 0);
    EXPECT_EQ(oneBs.m_data, 0);

    T2S_AIR t2s;
    t2s.m_secondAction = 1;
    t2s.m_typeNibble = 0x0F;
    t2s.clearVar();
    EXPECT_EQ(t2s.m_secondAction, 0);
    EXPECT_EQ(t2s.m_typeNibble, 6) << "a cleared telegram goes out with its own type";

    SYS_AIR sys;
    sys.m_dataByte0 = 4;
    // CRC is set first, so the reset to CHECKSUM is visible.
    sys.m_checkType = SYS_AIR::CRC;
    sys.clearVar();
    EXPECT_EQ(sys.m_dataByte0, 0);
    EXPECT_EQ(sys.m_checkType, SYS_AIR::CHECKSUM);
}

} // namespace
