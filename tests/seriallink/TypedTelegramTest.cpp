/*
 * Checks the typed telegram classes in both directions: encapsulateTRT packs their fields into a
 * transmit frame, compared with one built by transmitFrame, and decapsulateRRT unpacks a received
 * frame built by testutil::radioFrame. Parameterised tables cover how the RPS and 4BS classes
 * choose a layout by product and by sender and message fields, and preset sentinel values show
 * which fields a decode leaves alone. clearVar, copying and assignment from a plain BasicTelegram
 * are checked for what they reset and what they keep, and the last two tests run the same checks
 * over every class.
 */
#include "TelegramTestUtil.h"
#include "linkwell/CREC_telegram.h"
#include "linkwell/MDA_telegram.h"
#include "linkwell/RPS_telegram.h"
#include "linkwell/_1BS_telegram.h"
#include "linkwell/_4BS_telegram.h"
#include "linkwell/_6DT_telegram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace TelegramStructure;
using testing::Each;
using testing::ElementsAre;

namespace {

// The transmit frame (kind 3) that encapsulateTRT should build from these body bytes.
std::vector<BYTE> transmitFrame(BYTE org, std::initializer_list<BYTE> body8, BYTE status) {
    std::vector<BYTE> f = testutil::radioFrame(org, body8, status);
    // Rewrites the header from 0x0B to 0x6B, which holds kind 3 in its top three bits; the
    // checksum is a plain byte sum that includes the header, so adding the same 0x60 to it keeps
    // the frame valid.
    f[2] = 0x6B;
    f.back() = static_cast<BYTE>(f.back() + 0x60);
    return f;
}

std::vector<BYTE> wholeFrame(const BasicTelegram& t) {
    // All SERIAL_TELEGRAM_SIZE bytes, not just the m_length + 3 that frameBytes returns, so bytes
    // past the frame are compared too.
    return {t.m_serialTelegram, t.m_serialTelegram + SERIAL_TELEGRAM_SIZE};
}

// ---- RPS ----------------------------------------------------------------------------

TEST(RpsTelegram, NewTelegramIsClearedSwitchTelegram) {
    // A fresh RPS telegram already carries org 5 and length 11 with an all-zero frame.
    RPS_telegram t;
    EXPECT_EQ(t.m_length, 11);
    EXPECT_EQ(t.m_org, 5);
    EXPECT_EQ(t.m_productType, RPS_OTHER);
    EXPECT_EQ(t.m_id, 0u);
    EXPECT_THAT(wholeFrame(t), Each(0));
    // OR-ing the bit fields checks that all eight are zero in one assertion.
    EXPECT_EQ(t.m_rockerID | t.m_upDown | t.m_energyBow | t.m_buttonCount | t.m_senderType |
                  t.m_messageType | t.m_checkType | t.m_repeaterCount,
              0);
}

// One row per product and field setting: the inputs first, then the data byte, status and type
// name that encapsulateTRT must produce.
struct RpsPackCase {
    const char* label;
    RPSproductType product;
    BYTE senderType, messageType, checkType, repeaterCount;
    BYTE rocker, upDown, energyBow, secondRocker, secondUpDown, secondAction, buttonCount;
    std::int64_t callerData; // m_data before the call
    BYTE dataByte3;          // expected frame position 4
    BYTE status;             // expected frame position 12
    const char* typeName;
};
void PrintTo(const RpsPackCase& c, std::ostream* os) {
    *os << c.label;
}

class RpsPackTest : public testing::TestWithParam<RpsPackCase> {};

TEST_P(RpsPackTest, BuildsDataByteAndStatus) {
    const RpsPackCase& c = GetParam();
    RPS_telegram t;
    t.m_senderType = c.senderType;
    t.m_messageType = c.messageType;
    t.m_checkType = c.checkType;
    t.m_repeaterCount = c.repeaterCount;
    t.m_rockerID = c.rocker;
    t.m_upDown = c.upDown;
    t.m_energyBow = c.energyBow;
    t.m_secondRockerID = c.secondRocker;
    t.m_secondUpDown = c.secondUpDown;
    t.m_secondAction = c.secondAction;
    t.m_buttonCount = c.buttonCount;
    t.m_data = c.callerData;
    t.m_id = 0x00123456;

    // TRUE for every row, including those whose product packs nothing and sends the caller's data.
    ASSERT_EQ(t.encapsulateTRT(c.product), TRUE);
    EXPECT_EQ(t.m_status, c.status);
    EXPECT_EQ(testutil::frameBytes(t),
              transmitFrame(5, {c.dataByte3, 0, 0, 0, 0x00, 0x12, 0x34, 0x56}, c.status));
    // Checked per row because the type name does not follow the product alone: KBX61 with sender
    // type 1 gives "RPS-KBX6x", and KBX6x with sender type 0 gives "RPS-KBX61".
    EXPECT_EQ(t.m_typeName, c.typeName);
    EXPECT_EQ(t.m_kind, 3);
    EXPECT_EQ(t.m_valid, TRUE);
}

// In the rows that keep caller data, the top byte of m_data is what reaches position 4, e.g.
// 0xC0000000 goes out as 0xC0.
INSTANTIATE_TEST_SUITE_P(
    Products, RpsPackTest,
    testing::Values(
        // Pushbutton, normal message: ROCKER1, UP, PUSH.
        RpsPackCase{"KBX6xNormal", RPS_KBX6x, 1, RPS_telegram::NORMAL, 0, 0, RPS_telegram::ROCKER1,
                    RPS_telegram::UP, RPS_telegram::PUSH, 0, 0, 0, 0, 0, 0x70, 0x30, "RPS-KBX6x"},
        // Both rockers: 0b10'0'1'11'1'1.
        RpsPackCase{"KBX6xSecondAction", RPS_KBX6x, 1, RPS_telegram::NORMAL, RPS_telegram::CRC, 3,
                    RPS_telegram::ROCKER2, RPS_telegram::DOWN, RPS_telegram::PUSH,
                    RPS_telegram::ROCKER3, RPS_telegram::UP, RPS_telegram::ACTIVATED, 0, 0, 0x9F,
                    0xB3, "RPS-KBX6x#"},
        // Unassigned message: PRESSED3 (code 2) in bits 7..5, energy bow in bit 4.
        RpsPackCase{"KBX6xUnassigned", RPS_KBX6x, 1, RPS_telegram::UNASSIGNED, 0, 0, 0, 0,
                    RPS_telegram::PUSH, 0, 0, 0, RPS_telegram::PRESSED3, 0, 0x50, 0x20, "RPS"},
        // Window handle: the caller's data goes out as it is.
        RpsPackCase{"WHG40KeepsCallerData", RPS_WHG40, 1, RPS_telegram::UNASSIGNED, 0, 0,
                    RPS_telegram::ROCKER3, 1, 1, 0, 0, 0, 7, 0xC0000000, 0xC0, 0x20, "RPS-WHG40xx"},
        // Sender type 0 packs nothing even for a pushbutton product.
        RpsPackCase{"KBX6xSenderTypeZero", RPS_KBX6x, 0, RPS_telegram::NORMAL, 0, 0,
                    RPS_telegram::ROCKER3, 1, 1, 0, 0, 0, 0, 0x30000000, 0x30, 0x10, "RPS-KBX61"},
        RpsPackCase{"KBX61KeepsCallerData", RPS_KBX61, 1, RPS_telegram::NORMAL, 0, 0,
                    RPS_telegram::ROCKER3, 1, 1, 0, 0, 0, 0, 0x10000000, 0x10, 0x30, "RPS-KBX6x"},
        RpsPackCase{"OtherKeepsCallerData", RPS_OTHER, 1, RPS_telegram::NORMAL, 0, 0,
                    RPS_telegram::ROCKER3, 1, 1, 0, 0, 0, 0, 0x20000000, 0x20, 0x30, "RPS-KBX6x"}),
    [](const auto& tested) { return std::string(tested.param.label); });

struct RpsUnpackCase {
    const char* label;
    BYTE dataByte3;
    BYTE status;
    RPSproductType product;
    bool decodesFields;
    BYTE senderType, messageType, checkType, repeaterCount, energyBow;
    BYTE rocker, upDown, secondRocker, secondUpDown, secondAction, buttonCount;
};
void PrintTo(const RpsUnpackCase& c, std::ostream* os) {
    *os << c.label;
}

class RpsUnpackTest : public testing::TestWithParam<RpsUnpackCase> {};

TEST_P(RpsUnpackTest, FillsFieldsOfPushbuttonTelegramsOnly) {
    const RpsUnpackCase& c = GetParam();
    // Every field starts at 0xEE so a field the decode skips stays visibly untouched.
    constexpr BYTE untouched = 0xEE;
    RPS_telegram t;
    for (BYTE* field : {&t.m_rockerID, &t.m_upDown, &t.m_secondRockerID, &t.m_secondUpDown,
                        &t.m_energyBow, &t.m_secondAction, &t.m_checkType, &t.m_buttonCount,
                        &t.m_senderType, &t.m_messageType, &t.m_repeaterCount})
        *field = untouched;
    // The body ends in id byte 9 and the other data bytes are zero, so only the first data byte
    // and the status differ between rows.
    testutil::loadFrame(t, testutil::radioFrame(5, {c.dataByte3, 0, 0, 0, 0, 0, 0, 9}, c.status));

    ASSERT_EQ(t.decapsulateRRT(), TRUE);
    EXPECT_EQ(t.m_productType, c.product);
    // Window handle and plain RPS frames decode no switch fields; four of them are sampled.
    if (!c.decodesFields) {
        EXPECT_EQ(t.m_rockerID, untouched);
        EXPECT_EQ(t.m_senderType, untouched);
        EXPECT_EQ(t.m_repeaterCount, untouched);
        EXPECT_EQ(t.m_buttonCount, untouched);
        return;
    }
    EXPECT_EQ(t.m_senderType, c.senderType);
    EXPECT_EQ(t.m_messageType, c.messageType);
    EXPECT_EQ(t.m_checkType, c.checkType);
    EXPECT_EQ(t.m_repeaterCount, c.repeaterCount);
    EXPECT_EQ(t.m_energyBow, c.energyBow);
    EXPECT_EQ(t.m_rockerID, c.rocker);
    EXPECT_EQ(t.m_upDown, c.upDown);
    EXPECT_EQ(t.m_secondRockerID, c.secondRocker);
    EXPECT_EQ(t.m_secondUpDown, c.secondUpDown);
    EXPECT_EQ(t.m_secondAction, c.secondAction);
    EXPECT_EQ(t.m_buttonCount, c.buttonCount);
}

constexpr BYTE U = 0xEE; // field a message kind does not decode keeps its value
// The rows show the split: normal messages fill the rocker fields and leave buttonCount,
// unassigned messages fill buttonCount and leave the rocker fields.
INSTANTIATE_TEST_SUITE_P(
    Frames, RpsUnpackTest,
    testing::Values(
        RpsUnpackCase{"KBX6xNormal", 0x70, 0x30, RPS_KBX6x, true, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, U},
        // 0b10'0'1'10'1'0: neighbouring fields hold different bits.
        RpsUnpackCase{"KBX61BothRockers", 0x9A, 0x92, RPS_KBX61, true, 0, 1, 1, 2, 1, 2, 0, 2, 1, 0,
                      U},
        // t = 2 with the top bits 011: a pushbutton's unassigned message.
        RpsUnpackCase{"KBX6xUnassigned", 0x70, 0x20, RPS_KBX6x, true, 1, 0, 0, 0, 1, U, U, U, U, U,
                      3},
        RpsUnpackCase{"KBX61Unassigned", 0xF0, 0x85, RPS_KBX61, true, 0, 0, 1, 5, 1, U, U, U, U, U,
                      7},
        RpsUnpackCase{"WindowHandle", 0xC0, 0x20, RPS_WHG40, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0},
        RpsUnpackCase{"PlainRps", 0x50, 0x20, RPS_OTHER, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(RpsTelegram, AssignmentFromReceivedTelegramKeepsFieldsUntilDecoded) {
    BasicTelegram received;
    testutil::loadFrame(received,
                        testutil::radioFrame(5, {0x70, 0, 0, 0, 0, 0x12, 0x34, 0x56}, 0x30));
    received.m_time.wSecond = 42;
    received.m_errorCode = 600;
    // The base class's decode fills the type name and id that the assignment must then carry over.
    ASSERT_EQ(received.decapsulateRRT(), TRUE);

    RPS_telegram t;
    t.m_rockerID = RPS_telegram::ROCKER3;
    t.m_productType = RPS_WHG40;
    // Assigning from a plain BasicTelegram copies its frame, decoded type name, time stamp and id.
    t = received;
    EXPECT_EQ(wholeFrame(t), wholeFrame(received));
    EXPECT_EQ(t.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(t.m_time.wSecond, 42);
    EXPECT_EQ(t.m_id, 0x00123456u);
    EXPECT_EQ(t.m_rockerID, RPS_telegram::ROCKER3) << "typed fields wait for decapsulateRRT";
    EXPECT_EQ(t.m_productType, RPS_WHG40);

    // Decoding the copied frame then overwrites the preset ROCKER3 and WHG40 with the frame's
    // values.
    ASSERT_EQ(t.decapsulateRRT(), TRUE);
    EXPECT_EQ(t.m_rockerID, RPS_telegram::ROCKER1);
    EXPECT_EQ(t.m_upDown, RPS_telegram::UP);
    EXPECT_EQ(t.m_energyBow, RPS_telegram::PUSH);
    EXPECT_EQ(t.m_productType, RPS_KBX6x);
}

TEST(RpsTelegram, CopyTakesFieldsAndTelegram) {
    RPS_telegram source;
    source.m_senderType = 1;
    source.m_messageType = RPS_telegram::NORMAL;
    source.m_rockerID = RPS_telegram::ROCKER2;
    source.m_id = 0xCAFE;
    source.encapsulateTRT(RPS_KBX6x);

    // Copy construction and assignment are both checked against the same source, fields and frame
    // alike.
    RPS_telegram copied(source);
    RPS_telegram assigned;
    assigned = source;
    for (const RPS_telegram* t : {&copied, &assigned}) {
        EXPECT_EQ(t->m_rockerID, RPS_telegram::ROCKER2);
        EXPECT_EQ(t->m_senderType, 1);
        EXPECT_EQ(t->m_id, 0xCAFEu);
        EXPECT_EQ(t->m_typeName, source.m_typeName);
        EXPECT_EQ(wholeFrame(*t), wholeFrame(source));
    }
}

// ---- 1BS ----------------------------------------------------------------------------

TEST(OneBsTelegram, ContactSensorPacksLearnAndContact) {
    _1BS_telegram t;
    t.m_learn = _1BS_telegram::NORMAL_OPERATION;
    t.m_contact = _1BS_telegram::WINDOW_CLOSE;
    t.m_senderType = _1BS_telegram::SNV85;
    t.m_repeaterCount = 1;
    t.m_id = 0x01020304;
    // These learn and contact values give data byte 0x09 and, with repeater count 1, status 0x01.
    ASSERT_EQ(t.encapsulateTRT(_1BS_SNV85), TRUE);
    EXPECT_EQ(testutil::frameBytes(t), transmitFrame(6, {0x09, 0, 0, 0, 1, 2, 3, 4}, 0x01));
    EXPECT_EQ(t.m_typeName, "1BS-SNV85#");
}

TEST(OneBsTelegram, OtherProductSendsCallerDataWithSenderTypeInStatus) {
    _1BS_telegram t;
    t.m_learn = 1;
    t.m_contact = 1;
    t.m_senderType = 1;
    t.m_checkType = _1BS_telegram::CRC;
    t.m_data = 0x5A000000;
    // For a product without its own layout the top byte of m_data goes out unchanged at position
    // 4.
    ASSERT_EQ(t.encapsulateTRT(_1BS_OTHER), TRUE);
    EXPECT_EQ(t.m_serialTelegram[4], 0x5A);
    EXPECT_EQ(t.m_serialTelegram[12], 0x90);
    EXPECT_EQ(t.m_typeName, "1BS-DQS50");
}

TEST(OneBsTelegram, ClearVarAlsoClearsData) {
    _1BS_telegram t;
    t.m_data = 0x12345678;
    t.m_learn = 1;
    t.m_productType = _1BS_SNV85;
    t.m_serialTelegram[4] = 0xFF;
    // Unlike the other classes' clearVar (see the last test), this one zeroes m_data too, besides
    // resetting the product type and the whole frame.
    t.clearVar();
    EXPECT_EQ(t.m_data, 0);
    EXPECT_EQ(t.m_learn, 0);
    EXPECT_EQ(t.m_productType, _1BS_OTHER);
    EXPECT_EQ(t.m_org, 6);
    EXPECT_EQ(t.m_length, 11);
    EXPECT_THAT(wholeFrame(t), Each(0));
}

TEST(OneBsTelegram, DecodesContactSensorOnly) {
    _1BS_telegram snv85;
    testutil::loadFrame(snv85, testutil::radioFrame(6, {0x09, 0, 0, 0, 0, 0, 0, 1}, 0x83));
    // Status 0x83 yields check type 1 and repeater count 3, and data byte 0x09 gives learn and
    // contact of 1.
    ASSERT_EQ(snv85.decapsulateRRT(), TRUE);
    EXPECT_EQ(snv85.m_productType, _1BS_SNV85);
    EXPECT_EQ(snv85.m_learn, 1);
    EXPECT_EQ(snv85.m_contact, 1);
    EXPECT_EQ(snv85.m_checkType, 1);
    EXPECT_EQ(snv85.m_repeaterCount, 3);
    EXPECT_EQ(snv85.m_senderType, 0) << "the sender type is never decoded";

    _1BS_telegram dqs50;
    dqs50.m_learn = 0xEE;
    dqs50.m_contact = 0xEE;
    // Status 0x10 marks this frame as another product, so learn and contact keep their 0xEE
    // presets while the type name is still set.
    testutil::loadFrame(dqs50, testutil::radioFrame(6, {0x09, 0, 0, 0, 0, 0, 0, 1}, 0x10));
    ASSERT_EQ(dqs50.decapsulateRRT(), TRUE);
    EXPECT_EQ(dqs50.m_typeName, "1BS-DQS50");
    EXPECT_EQ(dqs50.m_productType, _1BS_OTHER);
    EXPECT_EQ(dqs50.m_learn, 0xEE);
    EXPECT_EQ(dqs50.m_contact, 0xEE);
}

// ---- 4BS ----------------------------------------------------------------------------

TEST(FourBsTelegram, ClearVarLeavesFlagOnlyLayoutWithZeroData) {
    _4BS_telegram t;
    t.m_dataByte3 = 0x11;
    t.m_alarmByte2 = 0x22;
    t.m_freeBit2 = 1;
    t.m_productType = _4BS_SNV71;
    t.clearVar();
    EXPECT_EQ(t.m_productType, _4BS_OTHER);
    for (BYTE field : {t.m_dataByte1, t.m_dataByte2, t.m_dataByte3, t.m_freeBit0, t.m_freeBit1,
                       t.m_freeBit2, t.m_freeBit3, t.m_db0Bit0, t.m_db0Bit1, t.m_db0Bit2,
                       t.m_learnBit, t.m_alarmByte3, t.m_alarmByte1, t.m_alarmBit3, t.m_alarmByte2,
                       t.m_checkType, t.m_senderType, t.m_repeaterCount})
        EXPECT_EQ(field, 0);
    EXPECT_EQ(t.m_org, 7);

    t.m_data = 0x7F7F7F7F; // overwritten by the flag-only layout
    // With all free bits zero, the flag-only layout of _4BS_OTHER writes zero into both the frame
    // and m_data.
    t.encapsulateTRT(_4BS_OTHER);
    EXPECT_THAT(std::vector<BYTE>(t.m_serialTelegram + 4, t.m_serialTelegram + 8),
                ElementsAre(0, 0, 0, 0));
    EXPECT_EQ(t.m_data, 0);
}

struct FourBsPackCase {
    const char* label;
    _4BSproductType product;
    std::int64_t data;
};
void PrintTo(const FourBsPackCase& c, std::ostream* os) {
    *os << c.label;
}

class FourBsPackTest : public testing::TestWithParam<FourBsPackCase> {};

TEST_P(FourBsPackTest, ChoosesLayoutByProduct) {
    const FourBsPackCase& c = GetParam();
    _4BS_telegram t;
    t.m_dataByte3 = 0x11;
    t.m_dataByte2 = 0x22;
    t.m_dataByte1 = 0x33;
    t.m_learnBit = _4BS_telegram::NORMAL;
    t.m_db0Bit2 = 1;
    t.m_db0Bit0 = 1; // sensor DATA_BYTE0 = 0b1101
    t.m_alarmByte3 = 0x44;
    t.m_alarmByte2 = 0x55;
    t.m_alarmByte1 = 0x66;
    t.m_alarmBit3 = 1;
    t.m_freeBit1 = 1;
    t.m_freeBit3 = 1; // flag-only DATA_BYTE0 = 0b1010
    t.m_senderType = 2;
    t.m_checkType = _4BS_telegram::CRC;
    t.m_repeaterCount = 4;
    t.m_id = 0xA1B2C3D4;
    // A caller value that the chosen layout replaces; only the unknown product sends it unchanged.
    t.m_data = 0x0BADF00D;

    t.encapsulateTRT(c.product);
    EXPECT_EQ(t.m_data, c.data);
    // The status depends only on sender type 2, CRC and repeater count 4, so it is the same 0xA4
    // for every layout.
    EXPECT_EQ(t.m_status, 0xA4);
    EXPECT_EQ(testutil::frameBytes(t),
              transmitFrame(7,
                            {static_cast<BYTE>(c.data >> 24), static_cast<BYTE>(c.data >> 16),
                             static_cast<BYTE>(c.data >> 8), static_cast<BYTE>(c.data), 0xA1, 0xB2,
                             0xC3, 0xD4},
                            0xA4));
}

// Expected data per layout: SNV71 and Sensor take the three data bytes plus 0b1101; Alarm takes
// the alarm bytes with low byte 0x08 where m_alarmBit3 is set; Other keeps only the free bits,
// 0b1010 = 0x0A; product 9 matches no layout and keeps 0x0BADF00D.
INSTANTIATE_TEST_SUITE_P(Layouts, FourBsPackTest,
                         testing::Values(FourBsPackCase{"SNV71", _4BS_SNV71, 0x1122330D},
                                         FourBsPackCase{"Sensor", _4BS_SENSOR, 0x1122330D},
                                         FourBsPackCase{"Alarm", _4BS_ALARM, 0x44556608},
                                         FourBsPackCase{"Other", _4BS_OTHER, 0x0000000A},
                                         FourBsPackCase{"Unknown", static_cast<_4BSproductType>(9),
                                                        0x0BADF00D}),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(FourBsTelegram, DecodesSensorLayoutOfSnv7xOnly) {
    _4BS_telegram sensor;
    testutil::loadFrame(sensor,
                        testutil::radioFrame(7, {0x11, 0x22, 0x33, 0x0D, 0, 0, 0, 1}, 0x82));
    // Status 0x82 decodes as SNV71 and fills the sensor fields from data bytes 0x11, 0x22, 0x33
    // and 0x0D, with check type 1 and repeater count 2.
    ASSERT_EQ(sensor.decapsulateRRT(), TRUE);
    EXPECT_EQ(sensor.m_productType, _4BS_SNV71);
    EXPECT_EQ(sensor.m_dataByte3, 0x11);
    EXPECT_EQ(sensor.m_dataByte2, 0x22);
    EXPECT_EQ(sensor.m_dataByte1, 0x33);
    EXPECT_EQ(sensor.m_learnBit, 1);
    EXPECT_EQ(sensor.m_db0Bit2, 1);
    EXPECT_EQ(sensor.m_db0Bit1, 0);
    EXPECT_EQ(sensor.m_db0Bit0, 1);
    EXPECT_EQ(sensor.m_checkType, 1);
    EXPECT_EQ(sensor.m_repeaterCount, 2);

    _4BS_telegram other;
    other.m_productType = _4BS_SNV71;
    testutil::loadFrame(other, testutil::radioFrame(7, {0x11, 0x22, 0x33, 0x0D, 0, 0, 0, 1}, 0x15));
    // Status 0x15 gives _4BS_OTHER, replacing the preset SNV71, and the sensor fields stay at
    // their zero defaults although the frame carries 0x11.
    ASSERT_EQ(other.decapsulateRRT(), TRUE);
    EXPECT_EQ(other.m_productType, _4BS_OTHER);
    EXPECT_EQ(other.m_repeaterCount, 5) << "status fields are decoded for every 4BS";
    EXPECT_EQ(other.m_dataByte3, 0);
    EXPECT_EQ(other.m_learnBit, 0);
}

// ---- CREC, 6DT, MDA -----------------------------------------------------------------

TEST(CrecTelegram, PacksAndUnpacksSceneByte) {
    CREC_telegram out;
    out.m_rockerID = CREC_telegram::ROCKER1;
    out.m_upDown = CREC_telegram::UP;
    out.m_energyBow = CREC_telegram::PUSH;
    out.m_storeRecall = CREC_telegram::STORE;
    out.m_checkType = CREC_telegram::CRC;
    out.m_repeaterCount = 1;
    out.m_id = 0x0000BEEF;
    ASSERT_EQ(out.encapsulateTRT(), TRUE);
    // These rocker, direction, bow and store settings give scene byte 0x78; CRC with repeater
    // count 1 gives status 0x81.
    EXPECT_EQ(testutil::frameBytes(out), transmitFrame(8, {0x78, 0, 0, 0, 0, 0, 0xBE, 0xEF}, 0x81));

    CREC_telegram in;
    testutil::loadFrame(in, testutil::radioFrame(8, {0x78, 0, 0, 0, 0, 0, 0xBE, 0xEF}, 0x81));
    // The same bytes decode back to the fields set above.
    ASSERT_EQ(in.decapsulateRRT(), TRUE);
    EXPECT_EQ(in.m_rockerID, CREC_telegram::ROCKER1);
    EXPECT_EQ(in.m_upDown, CREC_telegram::UP);
    EXPECT_EQ(in.m_energyBow, CREC_telegram::PUSH);
    EXPECT_EQ(in.m_storeRecall, CREC_telegram::STORE);
    EXPECT_EQ(in.m_checkType, CREC_telegram::CRC);
    EXPECT_EQ(in.m_repeaterCount, 1);
}

TEST(SixDtTelegram, DataBytesSurviveDecodeAndEncode) {
    _6DT_telegram in;
    testutil::loadFrame(in, testutil::radioFrame(10, {1, 2, 3, 4, 5, 6, 0xAB, 0xCD}, 0x82));
    // The six data bytes occupy the first six body positions, dataByte5 first.
    ASSERT_EQ(in.decapsulateRRT(), TRUE);
    EXPECT_EQ(in.m_dataByte5, 1) << "first on air";
    EXPECT_EQ(in.m_dataByte0, 6) << "last on air";
    EXPECT_EQ(in.m_checkType, 1);
    EXPECT_EQ(in.m_repeaterCount, 2);

    _6DT_telegram out;
    out.m_dataByte5 = in.m_dataByte5;
    out.m_dataByte4 = in.m_dataByte4;
    out.m_dataByte3 = in.m_dataByte3;
    out.m_dataByte2 = in.m_dataByte2;
    out.m_dataByte1 = in.m_dataByte1;
    out.m_dataByte0 = in.m_dataByte0;
    out.m_checkType = in.m_checkType;
    out.m_repeaterCount = in.m_repeaterCount;
    out.m_id = in.m_id;
    ASSERT_EQ(out.encapsulateTRT(), TRUE);
    // m_data packs the six bytes with dataByte5 highest, giving 0x010203040506.
    EXPECT_EQ(out.m_data, 0x010203040506LL);
    EXPECT_EQ(testutil::frameBytes(out), transmitFrame(10, {1, 2, 3, 4, 5, 6, 0xAB, 0xCD}, 0x82));
}

TEST(MdaTelegram, DecodesStatusAndSendsThroughBasicEncapsulation) {
    MDA_telegram in;
    testutil::loadFrame(in, testutil::radioFrame(11, {0, 0, 0, 0, 0, 0, 0, 7}, 0x8A));
    // Status 0x8A gives check type 1 and repeater count 10.
    ASSERT_EQ(in.decapsulateRRT(), TRUE);
    EXPECT_EQ(in.m_checkType, 1);
    EXPECT_EQ(in.m_repeaterCount, 10);

    MDA_telegram out;
    out.m_status = 0x03;
    out.m_data = 0x01020304;
    out.m_id = 7;
    // clearVar resets m_id from 7 to 0, which is why the id bytes in the expected frame are zero,
    // while m_data and m_status survive.
    out.clearVar();
    EXPECT_EQ(out.m_status, 0x03) << "clearVar keeps data and status";
    EXPECT_EQ(out.m_data, 0x01020304);
    ASSERT_EQ(out.encapsulateTRT(), TRUE);
    // m_data 0x01020304 becomes the first four body bytes and status 0x03 goes out as set.
    EXPECT_EQ(testutil::frameBytes(out), transmitFrame(11, {1, 2, 3, 4, 0, 0, 0, 0}, 0x03));
}

// ---- all classes --------------------------------------------------------------------

TEST(TypedTelegram, DecodingAnotherOrgFails) {
    // Each entry pairs a class's own org with a function that loads a frame into a fresh instance
    // and decodes it.
    const std::vector<std::pair<BYTE, std::function<BOOL(const std::vector<BYTE>&)>>> classes = {
        {5,
         [](const auto& f) {
             RPS_telegram t;
             testutil::loadFrame(t, f);
             return t.decapsulateRRT();
         }},
        {6,
         [](const auto& f) {
             _1BS_telegram t;
             testutil::loadFrame(t, f);
             return t.decapsulateRRT();
         }},
        {7,
         [](const auto& f) {
             _4BS_telegram t;
             testutil::loadFrame(t, f);
             return t.decapsulateRRT();
         }},
        {8,
         [](const auto& f) {
             CREC_telegram t;
             testutil::loadFrame(t, f);
             return t.decapsulateRRT();
         }},
        {10,
         [](const auto& f) {
             _6DT_telegram t;
             testutil::loadFrame(t, f);
             return t.decapsulateRRT();
         }},
        {11,
         [](const auto& f) {
             MDA_telegram t;
             testutil::loadFrame(t, f);
             return t.decapsulateRRT();
         }},
    };
    for (const auto& [org, decode] : classes) {
        // Each class accepts a frame of its own org and rejects the same frame with ORG_SYS; the
        // unary plus prints org as a number rather than a character.
        EXPECT_EQ(decode(testutil::radioFrame(org, {0, 0, 0, 0, 0, 0, 0, 1}, 0)), TRUE) << +org;
        EXPECT_EQ(decode(testutil::radioFrame(ORG_SYS, {0, 0, 0, 0, 0, 0, 0, 1}, 0)), FALSE)
            << +org;
    }
}

TEST(TypedTelegram, ClearVarSetsOrgAndKeepsDataWhereCallersRelyOnIt) {
    struct Case {
        BasicTelegram* telegram;
        std::function<void()> clear;
        BYTE org;
        bool keepsData;
    };
    RPS_telegram rps;
    _1BS_telegram oneBs;
    _4BS_telegram fourBs;
    CREC_telegram crec;
    _6DT_telegram sixDt;
    MDA_telegram mda;
    // Only _1BS_telegram clears m_data; in the others, data set before clearVar survives into the
    // frame, as the MDA test shows.
    const Case cases[] = {
        {&rps, [&] { rps.clearVar(); }, 5, true},
        {&oneBs, [&] { oneBs.clearVar(); }, 6, false},
        {&fourBs, [&] { fourBs.clearVar(); }, 7, true},
        {&crec, [&] { crec.clearVar(); }, 8, true},
        {&sixDt, [&] { sixDt.clearVar(); }, 10, true},
        {&mda, [&] { mda.clearVar(); }, 11, true},
    };
    for (const Case& c : cases) {
        // Every field is set to a value clearVar must change, including frame position 20, far
        // past any header byte.
        c.telegram->m_data = 0x0102;
        c.telegram->m_id = 99;
        c.telegram->m_length = 3;
        c.telegram->m_org = 0;
        c.telegram->m_serialTelegram[20] = 0xFF;
        c.clear();
        EXPECT_EQ(c.telegram->m_org, c.org);
        // Length goes back to 11 for every class whatever was set before.
        EXPECT_EQ(c.telegram->m_length, 11);
        EXPECT_EQ(c.telegram->m_id, 0u);
        EXPECT_EQ(c.telegram->m_serialTelegram[20], 0);
        EXPECT_EQ(c.telegram->m_data, c.keepsData ? 0x0102 : 0) << +c.org;
    }
}

} // namespace
