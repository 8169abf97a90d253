/*
 * Checks that each on-air encoder of the telegram classes builds the expected frame from its typed
 * fields, using GoogleTest parameterised suites for long and short telegrams. Every table case
 * goes through encodeTwice: a setup function fills the fields, the frame after the header is
 * dirtied, and the encoder runs twice. The fixture then compares the first 14 positions with
 * hand-worked bytes, demands zeros after them and identical bytes from both calls, and requires
 * that org, data and ID are unchanged, kind is 7 and the telegram is valid. Further tests compare
 * a CRC with an independent reference, trace the short-telegram nibble layout, and cover refused
 * free data, copying and AddIDStatus.
 */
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
using testing::ElementsAreArray;

namespace {

// Four distinct bytes make the byte order visible: the frames expect 01 02 03 04, most significant
// byte first, after the data and before the status.
constexpr DWORD LONG_ID = 0x01020304;

// The whole fixed-size frame is taken, so stray writes past the telegram are caught.
std::vector<BYTE> wholeFrame(const BasicTelegram& t) {
    return {t.m_serialTelegram, t.m_serialTelegram + SERIAL_TELEGRAM_SIZE};
}

// ---- encoders -----------------------------------------------------------------------

struct Encoded {
    // Both encoder results must be TRUE.
    BOOL firstResult = FALSE;
    BOOL secondResult = FALSE;
    // The whole frame is captured after each call, so the two calls can be compared byte for byte.
    std::vector<BYTE> firstFrame;
    std::vector<BYTE> secondFrame;
    // The before/after pairs show that the encoders read org, m_data and m_id without changing
    // them.
    BYTE orgBefore = 0, orgAfter = 0;
    std::int64_t dataBefore = 0, dataAfter = 0;
    DWORD idBefore = 0, idAfter = 0;
    int kind = 0;
    BOOL valid = FALSE;
};

// Sets up a cleared telegram, dirties the frame after the header, then encodes twice.
template <class T>
Encoded encodeTwice(const std::function<void(T&)>& setup, const std::function<BOOL(T&)>& encode) {
    T t;
    setup(t);
    // Only positions from 3 on are dirtied and the header is kept, so the zeros expected after
    // position 13 prove that the encoder clears the body instead of relying on a clean frame.
    std::fill(t.m_serialTelegram + 3, t.m_serialTelegram + SERIAL_TELEGRAM_SIZE, BYTE{0xEE});
    Encoded e;
    // These are sampled after setup, so the values the setup wrote form the baseline.
    e.orgBefore = t.m_org;
    e.dataBefore = t.m_data;
    e.idBefore = t.m_id;
    e.firstResult = encode(t);
    e.firstFrame = wholeFrame(t);
    // The second call starts from the first call's output, including its filled check position;
    // equal frames show that the check is not taken over a stale check byte.
    e.secondResult = encode(t);
    e.secondFrame = wholeFrame(t);
    e.orgAfter = t.m_org;
    e.dataAfter = t.m_data;
    e.idAfter = t.m_id;
    e.kind = t.m_kind;
    e.valid = t.m_valid;
    return e;
}

struct EncoderCase {
    const char* label;
    // The telegram is built only when the test runs, not when the table is made.
    std::function<Encoded()> run;
    std::vector<BYTE> expected; // frame positions 0..13; the rest must be 0
};
void PrintTo(const EncoderCase& c, std::ostream* os) {
    *os << c.label;
}

class AirEncoderTest : public testing::TestWithParam<EncoderCase> {};

TEST_P(AirEncoderTest, BuildsOnAirTelegramRepeatably) {
    const EncoderCase& c = GetParam();
    const Encoded e = c.run();
    EXPECT_EQ(e.firstResult, TRUE);
    EXPECT_EQ(e.secondResult, TRUE);
    // ASSERT stops the test before the slices below could run past a short vector.
    ASSERT_EQ(e.firstFrame.size(), static_cast<size_t>(SERIAL_TELEGRAM_SIZE));
    EXPECT_THAT(std::vector<BYTE>(e.firstFrame.begin(), e.firstFrame.begin() + 14),
                ElementsAreArray(c.expected));
    // Everything after the 14 compared positions must be zero, where the 0xEE fill would otherwise
    // show.
    EXPECT_THAT(std::vector<BYTE>(e.firstFrame.begin() + 14, e.firstFrame.end()), Each(0));
    EXPECT_EQ(e.secondFrame, e.firstFrame) << "a second call gives the same bytes";
    EXPECT_EQ(e.orgAfter, e.orgBefore);
    EXPECT_EQ(e.dataAfter, e.dataBefore);
    EXPECT_EQ(e.idAfter, e.idBefore);
    // After encoding, kind must be 7, the same value that clearVar sets.
    EXPECT_EQ(e.kind, 7);
    EXPECT_EQ(e.valid, TRUE);
}

// Field set-ups shared by several encoders.
void rpsSingleRocker(RPS_AIR& t) {
    // Single rocker with sender type 0; both the T1S encoder and TRTFree must give RPS_T1S, whose
    // sum runs from position 3 to the status byte: 0xF6 + 0x70 + 0x01 + 0x02 + 0x03 + 0x04 + 0x10
    // = 0x180, kept as 0x80.
    t.m_id = LONG_ID;
    t.m_senderType = 0;
    t.m_messageType = RPS_telegram::NORMAL;
    t.m_rockerID = RPS_telegram::ROCKER1;
    t.m_upDown = RPS_telegram::UP;
    t.m_energyBow = RPS_telegram::PUSH;
    t.m_secondRockerID = RPS_telegram::ROCKER3; // not part of the single-rocker form
}
void rpsTwoRockers(RPS_AIR& t) {
    // Two rockers with a CRC; both the T2S encoder and TRTFree must give RPS_T2S_CRC.
    t.m_id = LONG_ID;
    t.m_senderType = 1;
    t.m_messageType = RPS_telegram::NORMAL;
    t.m_checkType = RPS_telegram::CRC;
    t.m_rockerID = RPS_telegram::ROCKER2;
    t.m_upDown = RPS_telegram::DOWN;
    t.m_energyBow = RPS_telegram::PUSH;
    t.m_secondRockerID = RPS_telegram::ROCKER3;
    t.m_secondUpDown = RPS_telegram::UP;
    t.m_secondAction = RPS_telegram::ACTIVATED;
}
void rpsUnassigned(RPS_AIR& t) {
    // An unassigned message; the U1S and U2S encoders and TRTFree must all give RPS_U1S.
    t.m_id = LONG_ID;
    t.m_senderType = 1;
    t.m_messageType = RPS_telegram::UNASSIGNED;
    t.m_buttonCount = RPS_telegram::PRESSED3;
    t.m_energyBow = RPS_telegram::PUSH;
}
void oneBsDoorSensor(_1BS_AIR& t) {
    // Door sensor with a CRC; the DQS50 encoder and TRTFree both give BS1_DQS50_CRC, and the
    // free-data case reuses these fields to show that it ignores them.
    t.m_id = LONG_ID;
    t.m_senderType = _1BS_AIR::DQS50;
    t.m_checkType = _1BS_AIR::CRC;
    t.m_battery = _1BS_AIR::BATTERY_OK;
    t.m_door = _1BS_AIR::DOOR_OPEN;
    t.m_sabotage = _1BS_AIR::SABOTAGE_CLOSE;
}
void fourBsSensor(_4BS_AIR& t) {
    // Sender type is left as constructed; with it, TRTFree gives the same frame as the SNV71
    // encoder, while 4bsFreeFlags sets it to 1 and gets a different byte 7.
    t.m_id = LONG_ID;
    t.m_dataByte3 = 0x11;
    t.m_dataByte2 = 0x22;
    t.m_dataByte1 = 0x33;
    t.m_learnBit = _4BS_AIR::NORMAL;
    t.m_db0Bit2 = 1;
    t.m_db0Bit0 = 1;
    t.m_freeBit1 = 1;
}

// Shorthands for the table below.
template <class T>
std::function<Encoded()> enc(std::function<void(T&)> setup, std::function<BOOL(T&)> encode) {
    return [=] { return encodeTwice<T>(setup, encode); };
}

// Expected frames worked out from the on-air layouts; check bytes summed or CRC'd by hand.
const std::vector<BYTE> RPS_T1S = {0xA5, 0x5A, 0xE8, 0xF6, 0x70, 0x01, 0x02,
                                   0x03, 0x04, 0x10, 0x80, 0x00, 0x00, 0x00};
// The same bytes come from AddIDStatus when the caller supplies 0x9F as the data byte.
const std::vector<BYTE> RPS_T2S_CRC = {0xA5, 0x5A, 0xE8, 0xF6, 0x9F, 0x01, 0x02,
                                       0x03, 0x04, 0xB0, 0xC3, 0x00, 0x00, 0x00};
// For RPS the U2S encoder gives the same bytes as U1S.
const std::vector<BYTE> RPS_U1S = {0xA5, 0x5A, 0xE8, 0xF6, 0x50, 0x01, 0x02,
                                   0x03, 0x04, 0x20, 0x70, 0x00, 0x00, 0x00};
const std::vector<BYTE> BS1_DQS50_CRC = {0xA5, 0x5A, 0xE8, 0xD5, 0x05, 0x01, 0x02,
                                         0x03, 0x04, 0x90, 0x3C, 0x00, 0x00, 0x00};
// Sum traced: 0xA5 + 0x11 + 0x22 + 0x33 + 0x0D + 0x01 + 0x02 + 0x03 + 0x04 + 0x00 = 0x122, kept as
// 0x22.
const std::vector<BYTE> BS4_SNV71_SUM = {0xA5, 0x5A, 0xEB, 0xA5, 0x11, 0x22, 0x33,
                                         0x0D, 0x01, 0x02, 0x03, 0x04, 0x00, 0x22};
// The ID 0x12345678 runs from position 4's low nibble to position 8's high nibble; the check is
// 0x5F + 0x01 + 0x23 + 0x45 + 0x67 + 0x80 = 0x1AF, giving 0xA + 0xF = 0x19, so nibble 9.
const std::vector<BYTE> U2S_KBX62 = {0xA5, 0x5A, 0xE6, 0x5F, 0x01, 0x23, 0x45,
                                     0x67, 0x89, 0x00, 0x00, 0x00, 0x00, 0x00};

// Several encoders share one expected frame, which shows that TRTFree picks the same form as the
// dedicated encoder for the same fields.
std::vector<EncoderCase> longTelegramCases() {
    return {
        EncoderCase{"RpsT1S", enc<RPS_AIR>(rpsSingleRocker, &RPS_AIR::EncapsulateRadioTelegramT1S),
                    RPS_T1S},
        EncoderCase{"RpsT2S", enc<RPS_AIR>(rpsTwoRockers, &RPS_AIR::EncapsulateRadioTelegramT2S),
                    RPS_T2S_CRC},
        EncoderCase{"RpsU1S", enc<RPS_AIR>(rpsUnassigned, &RPS_AIR::EncapsulateRadioTelegramU1S),
                    RPS_U1S},
        EncoderCase{"RpsU2S", enc<RPS_AIR>(rpsUnassigned, &RPS_AIR::EncapsulateRadioTelegramU2S),
                    RPS_U1S},
        EncoderCase{"RpsFreeSingleRocker",
                    enc<RPS_AIR>(rpsSingleRocker, &RPS_AIR::EncapsulateTRTFree), RPS_T1S},
        EncoderCase{"RpsFreeTwoRockers", enc<RPS_AIR>(rpsTwoRockers, &RPS_AIR::EncapsulateTRTFree),
                    RPS_T2S_CRC},
        EncoderCase{"RpsFreeUnassigned", enc<RPS_AIR>(rpsUnassigned, &RPS_AIR::EncapsulateTRTFree),
                    RPS_U1S},
        EncoderCase{"1bsSNV85",
                    enc<_1BS_AIR>(
                        [](_1BS_AIR& t) {
                            // Sum traced: 0xD5 + 0x09 + 0x0A (the ID bytes) + 0x00 = 0xE8.
                            t.m_id = LONG_ID;
                            t.m_learn = _1BS_AIR::NORMAL_OPERATION;
                            t.m_contact = _1BS_AIR::WINDOW_CLOSE;
                        },
                        &_1BS_AIR::EncapsulateRadioTelegramSNV85),
                    {0xA5, 0x5A, 0xE8, 0xD5, 0x09, 0x01, 0x02, 0x03, 0x04, 0x00, 0xE8, 0, 0, 0}},
        EncoderCase{"1bsDQS50",
                    enc<_1BS_AIR>(oneBsDoorSensor, &_1BS_AIR::EncapsulateRadioTelegramDQS50),
                    BS1_DQS50_CRC},
        EncoderCase{"1bsFreeDoorSensor",
                    enc<_1BS_AIR>(oneBsDoorSensor, &_1BS_AIR::EncapsulateTRTFree), BS1_DQS50_CRC},
        EncoderCase{"1bsFreeRawByte",
                    enc<_1BS_AIR>(
                        [](_1BS_AIR& t) {
                            // m_dataByte goes out unchanged at position 4; the sum is 0xD5 + 0x3C
                            // + 0x0A + 0x23 = 0x13E, kept as 0x3E.
                            t.m_id = LONG_ID;
                            t.m_senderType = 2;
                            t.m_repeaterCount = 3;
                            t.m_dataByte = 0x3C;
                            t.m_learn = 1; // not part of the raw form
                        },
                        &_1BS_AIR::EncapsulateTRTFree),
                    {0xA5, 0x5A, 0xE8, 0xD5, 0x3C, 0x01, 0x02, 0x03, 0x04, 0x23, 0x3E, 0, 0, 0}},
        // The free-data form ignores the status fields: status 0x20, checksum.
        EncoderCase{"1bsFreeData",
                    enc<_1BS_AIR>(
                        [](_1BS_AIR& t) {
                            // The door-sensor fields, the CRC choice and the repeater count are
                            // set but unused; only m_data's low byte 0xA7 reaches position 4. Sum:
                            // 0xD5 + 0xA7 + 0x0A + 0x20 = 0x1A6, kept as 0xA6.
                            oneBsDoorSensor(t);
                            t.m_repeaterCount = 5;
                            t.m_data = 0x12A7;
                        },
                        &_1BS_AIR::EncapsulateTRTFreeData),
                    {0xA5, 0x5A, 0xE8, 0xD5, 0xA7, 0x01, 0x02, 0x03, 0x04, 0x20, 0xA6, 0, 0, 0}},
        EncoderCase{"4bsSNV71",
                    enc<_4BS_AIR>(fourBsSensor, &_4BS_AIR::EncapsulateRadioTelegramSNV71),
                    BS4_SNV71_SUM},
        EncoderCase{"4bsFreeSensor", enc<_4BS_AIR>(fourBsSensor, &_4BS_AIR::EncapsulateTRTFree),
                    BS4_SNV71_SUM},
        EncoderCase{
            "4bsFreeFlags",
            enc<_4BS_AIR>(
                [](_4BS_AIR& t) {
                    // Sender type 1 makes TRTFree take the free-bit form, with byte 7 0x0A and
                    // status 0x10; the sum is 0xA5 + 0x66 + 0x0A + 0x0A + 0x10 = 0x12F, kept as
                    // 0x2F.
                    fourBsSensor(t);
                    t.m_senderType = 1;
                    t.m_freeBit3 = 1;
                },
                &_4BS_AIR::EncapsulateTRTFree),
            {0xA5, 0x5A, 0xEB, 0xA5, 0x11, 0x22, 0x33, 0x0A, 0x01, 0x02, 0x03, 0x04, 0x10, 0x2F}},
        EncoderCase{
            "4bsAlarm",
            enc<_4BS_AIR>(
                [](_4BS_AIR& t) {
                    // The alarm bytes go to positions 4..6 and byte 7 is 0x08; the sum is 0xA5 +
                    // 0x44 + 0x55 + 0x66 + 0x08 + 0x0A = 0x1B6, kept as 0xB6.
                    t.m_id = LONG_ID;
                    t.m_alarmByte3 = 0x44;
                    t.m_alarmByte2 = 0x55;
                    t.m_alarmByte1 = 0x66;
                    t.m_alarmBit3 = 1;
                },
                &_4BS_AIR::EncapsulateRadioTelegramAlarmMessage),
            {0xA5, 0x5A, 0xEB, 0xA5, 0x44, 0x55, 0x66, 0x08, 0x01, 0x02, 0x03, 0x04, 0x00, 0xB6}},
        EncoderCase{"Crec",
                    enc<CREC_AIR>(
                        [](CREC_AIR& t) {
                            // With a CRC and one repeater the status byte is 0x81, and position 10
                            // holds a CRC rather than a sum.
                            t.m_id = LONG_ID;
                            t.m_rockerID = CREC_AIR::ROCKER1;
                            t.m_upDown = CREC_AIR::UP;
                            t.m_energyBow = CREC_AIR::PUSH;
                            t.m_storeRecall = CREC_AIR::STORE;
                            t.m_checkType = CREC_AIR::CRC;
                            t.m_repeaterCount = 1;
                        },
                        &CREC_AIR::EncapsulateTRTFree),
                    {0xA5, 0x5A, 0xE8, 0xA3, 0x78, 0x01, 0x02, 0x03, 0x04, 0x81, 0xE6, 0, 0, 0}},
        // Only the low 16 bits of the ID go on air.
        EncoderCase{"6dt",
                    enc<_6DT_AIR>(
                        [](_6DT_AIR& t) {
                            // Six data bytes fill positions 4..9 ahead of the 16-bit ID; the sum
                            // is 0xD6 + 0x15 + 0xAB + 0xCD + 0x02 = 0x265, kept as 0x65.
                            t.m_id = 0xFFFFABCD;
                            t.m_dataByte5 = 1;
                            t.m_dataByte4 = 2;
                            t.m_dataByte3 = 3;
                            t.m_dataByte2 = 4;
                            t.m_dataByte1 = 5;
                            t.m_dataByte0 = 6;
                            t.m_repeaterCount = 2;
                        },
                        &_6DT_AIR::EncapsulateTRTFree),
                    {0xA5, 0x5A, 0xEB, 0xD6, 1, 2, 3, 4, 5, 6, 0xAB, 0xCD, 0x02, 0x65}},
        EncoderCase{"Mda",
                    enc<MDA_AIR>(
                        [](MDA_AIR& t) {
                            // A five-byte telegram: org, the ID's low 16 bits 0xABCD, status 0x80,
                            // then a CRC.
                            t.m_id = 0x1234ABCD;
                            t.m_checkType = MDA_AIR::CRC;
                        },
                        &MDA_AIR::EncapsulateTRTFree),
                    {0xA5, 0x5A, 0xE5, 0xD3, 0xAB, 0xCD, 0x80, 0x14, 0, 0, 0, 0, 0, 0}},
        EncoderCase{"Sys",
                    enc<SYS_AIR>(
                        [](SYS_AIR& t) {
                            // These values appear as 1..4 in the frame; the sum is 0xA4 + 0x0A +
                            // 0x0A + 0x03 = 0xBB.
                            t.m_id = LONG_ID;
                            t.m_dataByte3 = SYS_AIR::BUILDING_INSTALATION;
                            t.m_dataByte2 = SYS_AIR::SENDER_830MHZ;
                            t.m_dataByte1 = SYS_AIR::REPEATER_830MHZ;
                            t.m_dataByte0 = SYS_AIR::RECEIVER_SELECT_BIT1;
                            t.m_repeaterCount = 3;
                        },
                        &SYS_AIR::EncapsulateTRTFree),
                    {0xA5, 0x5A, 0xEB, 0xA4, 1, 2, 3, 4, 0x01, 0x02, 0x03, 0x04, 0x03, 0xBB}}};
}

// Each case label becomes the test name.
INSTANTIATE_TEST_SUITE_P(LongTelegrams, AirEncoderTest, testing::ValuesIn(longTelegramCases()),
                         [](const auto& tested) { return std::string(tested.param.label); });

// Short telegrams: the ID's low nibble sits above the 4-bit check in the last byte.
std::vector<EncoderCase> shortTelegramCases() {
    return {// Bits of the ID above 19 do not fit and are left out.
            EncoderCase{"T1S",
                        enc<T1S_AIR>(
                            [](T1S_AIR& t) {
                                // 0xFFFABCDE keeps 0xABCDE, and position 3 is 0x27; 0x27 + 0xAB +
                                // 0xCD + 0xE0 gives nibble 6, the same bytes as the 4-bit case in
                                // AirCheckTest.
                                t.m_id = 0xFFFABCDE;
                                t.m_rockerID = T1S_AIR::ROCKER1;
                                t.m_upDown = T1S_AIR::UP;
                                t.m_energyBow = T1S_AIR::PUSH;
                            },
                            &T1S_AIR::EncapsulateTRTFree),
                        {0xA5, 0x5A, 0xE4, 0x27, 0xAB, 0xCD, 0xE6, 0, 0, 0, 0, 0, 0, 0}},
            EncoderCase{"T1SFreeDataLowNibble",
                        enc<T1S_AIR>(
                            [](T1S_AIR& t) {
                                // The one data nibble goes into position 3's low nibble, giving
                                // 0x25; 0x25 + 0xAB + 0xCD + 0xE0 = 0x27D, and 0x7 + 0xD = 0x14,
                                // so nibble 4.
                                t.m_id = 0xABCDE;
                                t.m_data = 0x05;
                            },
                            &T1S_AIR::EncapsulateTRTFreeData),
                        {0xA5, 0x5A, 0xE4, 0x25, 0xAB, 0xCD, 0xE4, 0, 0, 0, 0, 0, 0, 0}},
            EncoderCase{"T1SFreeDataHighNibble",
                        enc<T1S_AIR>(
                            [](T1S_AIR& t) {
                                // 0x50 gives the same frame as 0x05, so a lone high nibble is
                                // moved down.
                                t.m_id = 0xABCDE;
                                t.m_data = 0x7750; // only the low byte counts
                            },
                            &T1S_AIR::EncapsulateTRTFreeData),
                        {0xA5, 0x5A, 0xE4, 0x25, 0xAB, 0xCD, 0xE4, 0, 0, 0, 0, 0, 0, 0}},
            EncoderCase{"U1S",
                        enc<U1S_AIR>(
                            [](U1S_AIR& t) {
                                // 0x15 + 0xAB + 0xCD + 0xE0 = 0x26D, and 0x6 + 0xD = 0x13, so
                                // nibble 3.
                                t.m_id = 0xABCDE;
                                t.m_buttonCount = U1S_AIR::PRESSED3;
                                t.m_energyBow = U1S_AIR::PUSH;
                            },
                            &U1S_AIR::EncapsulateTRTFree),
                        {0xA5, 0x5A, 0xE4, 0x15, 0xAB, 0xCD, 0xE3, 0, 0, 0, 0, 0, 0, 0}},
            EncoderCase{"U1SFreeData",
                        enc<U1S_AIR>(
                            [](U1S_AIR& t) {
                                // 0x17 + 0xAB + 0xCD + 0xE0 = 0x26F, and 0x6 + 0xF = 0x15, so
                                // nibble 5.
                                t.m_id = 0xABCDE;
                                t.m_data = 0x07;
                            },
                            &U1S_AIR::EncapsulateTRTFreeData),
                        {0xA5, 0x5A, 0xE4, 0x17, 0xAB, 0xCD, 0xE5, 0, 0, 0, 0, 0, 0, 0}},
            EncoderCase{"T2S",
                        enc<T2S_AIR>(
                            [](T2S_AIR& t) {
                                // The six-byte form carries the full 32-bit ID from position 4's
                                // low nibble to position 8's high nibble, and position 4's high
                                // nibble is 0xF here; the check is 0x67 + 0xF1 + 0x23 + 0x45 +
                                // 0x67 + 0x80 = 0x2A7, and 0xA + 0x7 = 0x11, so nibble 1.
                                t.m_id = 0x12345678;
                                t.m_rockerID = T2S_AIR::ROCKER1;
                                t.m_upDown = T2S_AIR::UP;
                                t.m_energyBow = T2S_AIR::PUSH;
                                t.m_secondRockerID = T2S_AIR::ROCKER3;
                                t.m_secondUpDown = T2S_AIR::UP;
                                t.m_secondAction = T2S_AIR::ACTIVATED;
                            },
                            &T2S_AIR::EncapsulateTRTFree),
                        {0xA5, 0x5A, 0xE6, 0x67, 0xF1, 0x23, 0x45, 0x67, 0x81, 0, 0, 0, 0, 0}},
            // A byte with its high nibble set: high nibble into position 3, low above the ID.
            EncoderCase{"T2SFreeData",
                        enc<T2S_AIR>(
                            [](T2S_AIR& t) {
                                // 0x65 + 0xA1 + 0x23 + 0x45 + 0x67 + 0x80 = 0x255, and 0x5 + 0x5
                                // gives nibble 0xA.
                                t.m_id = 0x12345678;
                                t.m_data = 0x5A;
                            },
                            &T2S_AIR::EncapsulateTRTFreeData),
                        {0xA5, 0x5A, 0xE6, 0x65, 0xA1, 0x23, 0x45, 0x67, 0x8A, 0, 0, 0, 0, 0}},
            EncoderCase{"U2SKBX62",
                        enc<U2S_AIR>(
                            [](U2S_AIR& t) {
                                // KBX62 and TRTFree give the same U2S frame for these fields.
                                t.m_id = 0x12345678;
                                t.m_buttonCount = U2S_AIR::REED_CONCACT_CLOSED;
                                t.m_energyBow = U2S_AIR::PUSH;
                            },
                            &U2S_AIR::EncapsulateTRTFreeKBX62),
                        U2S_KBX62},
            EncoderCase{"U2SFree",
                        enc<U2S_AIR>(
                            [](U2S_AIR& t) {
                                t.m_id = 0x12345678;
                                t.m_buttonCount = U2S_AIR::REED_CONCACT_CLOSED;
                                t.m_energyBow = U2S_AIR::PUSH;
                            },
                            &U2S_AIR::EncapsulateTRTFree),
                        U2S_KBX62},
            EncoderCase{"U2SFreeData",
                        enc<U2S_AIR>(
                            [](U2S_AIR& t) {
                                // The nibbles split as for T2S, giving 0x55 and 0xA1; the sum is
                                // 0x245, and 0x4 + 0x5 gives nibble 9.
                                t.m_id = 0x12345678;
                                t.m_data = 0x5A;
                            },
                            &U2S_AIR::EncapsulateTRTFreeData),
                        {0xA5, 0x5A, 0xE6, 0x55, 0xA1, 0x23, 0x45, 0x67, 0x89, 0, 0, 0, 0, 0}}};
}

INSTANTIATE_TEST_SUITE_P(ShortTelegrams, AirEncoderTest, testing::ValuesIn(shortTelegramCases()),
                         [](const auto& tested) { return std::string(tested.param.label); });

// A reference CRC-8 written out bit by bit, independent of the library's.
BYTE referenceCrc8(const BYTE* bytes, int count) {
    // MSB first, initial value 0, polynomial 0x07, no final XOR; for the digits 1..9 it gives the
    // 0xF4 that AirCheckTest expects.
    BYTE crc = 0;
    for (int i = 0; i < count; ++i) {
        crc = static_cast<BYTE>(crc ^ bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<BYTE>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

TEST(FourBsAir, CheckTypeChoosesCrcOrSum) {
    // Both check types run on the same fields, so only status bit 7 and the last byte may differ.
    for (BYTE checkType : {_4BS_AIR::CRC, _4BS_AIR::CHECKSUM}) {
        _4BS_AIR t;
        fourBsSensor(t);
        t.m_checkType = checkType;
        t.m_repeaterCount = 2;
        ASSERT_EQ(t.EncapsulateRadioTelegramSNV71(), TRUE);
        const BYTE* f = t.m_serialTelegram;
        // The status byte holds the check type in bit 7 and the repeater count 2 in the low bits.
        EXPECT_EQ(f[12], static_cast<BYTE>(checkType << 7 | 2));
        if (checkType == _4BS_AIR::CRC) {
            // The CRC covers positions 3..12 plus a zero for position 13, eleven bytes in all,
            // matching the telegram's length.
            BYTE onAir[11];
            std::memcpy(onAir, f + 3, 10);
            onAir[10] = 0; // the check position while the CRC is computed
            EXPECT_EQ(f[13], referenceCrc8(onAir, 11));
        } else {
            // The sum covers positions 3..12 only, reduced modulo 256.
            unsigned sum = 0;
            for (int i = 3; i <= 12; ++i)
                sum += f[i];
            EXPECT_EQ(f[13], static_cast<BYTE>(sum));
        }
    }
}

TEST(T1sAir, LastByteHoldsIdLowNibbleAboveCheck) {
    T1S_AIR t;
    t.m_id = 0x00054321;
    t.m_rockerID = T1S_AIR::ROCKER2;
    t.m_upDown = T1S_AIR::DOWN;
    t.m_energyBow = T1S_AIR::RELEASE;
    ASSERT_EQ(t.EncapsulateTRTFree(), TRUE);
    // Position 3 = 0x20 | 2 << 2 = 0x28, then 0x54, 0x32 and 0x10 (ID nibble 1 above 0).
    // 0x28 + 0x54 + 0x32 + 0x10 = 0xBE; 0xB + 0xE = 0x19, check nibble 9.
    EXPECT_EQ(t.m_serialTelegram[3], 0x28);
    EXPECT_EQ(t.m_serialTelegram[4], 0x54);
    EXPECT_EQ(t.m_serialTelegram[5], 0x32);
    EXPECT_EQ(t.m_serialTelegram[6], 0x19);
}

TEST(T1sAir, FreeDataWithTwoNibblesIsRefused) {
    // One data nibble fits; the second would overwrite ID bits 19..16.
    T1S_AIR t1s;
    t1s.m_id = 0xABCDE;
    // 0x55 has both nibbles set.
    t1s.m_data = 0x55;
    // A valid frame is built first, so the refused call can be seen to leave it unchanged.
    ASSERT_EQ(t1s.EncapsulateTRTFree(), TRUE);
    const std::vector<BYTE> before = wholeFrame(t1s);
    EXPECT_EQ(t1s.EncapsulateTRTFreeData(), FALSE);
    // 609 is the error code that the class is expected to report for this refusal.
    EXPECT_EQ(t1s.GetError(), 609u);
    EXPECT_EQ(wholeFrame(t1s), before);

    U1S_AIR u1s;
    // U1S refuses a two-nibble byte the same way, without any earlier encode.
    u1s.m_data = 0x21;
    EXPECT_EQ(u1s.EncapsulateTRTFreeData(), FALSE);
    EXPECT_EQ(u1s.GetError(), 609u);
}

TEST(RpsAir, CopyKeepsTypedFieldsAndOnAirFrame) {
    RPS_AIR source;
    rpsTwoRockers(source);
    // TRTFree fills the frame, so the copies are checked for the on-air bytes and not just the
    // fields.
    source.EncapsulateTRTFree();

    // Both the copy constructor and copy assignment are exercised.
    RPS_AIR copied(source);
    RPS_AIR assigned;
    assigned = source;
    for (const RPS_AIR* t : {&copied, &assigned}) {
        // A derived-class field and the base frame must both carry over.
        EXPECT_EQ(t->m_secondRockerID, RPS_telegram::ROCKER3);
        EXPECT_EQ(t->m_checkType, RPS_telegram::CRC);
        EXPECT_EQ(t->m_org, 0xF6);
        EXPECT_EQ(t->m_kind, 7);
        EXPECT_EQ(wholeFrame(*t), wholeFrame(source));
    }
}

TEST(RpsAir, AddIdStatusAppendsAfterCallersDataByte) {
    RPS_AIR t;
    t.m_id = LONG_ID;
    t.m_messageType = RPS_telegram::NORMAL;
    // The caller writes org and the data byte at positions 3 and 4, and AddIDStatus appends the
    // ID, status and check after them.
    t.m_serialTelegram[3] = t.m_org;
    t.m_serialTelegram[4] = 0x70;
    t.AddIDStatus();
    EXPECT_THAT(std::vector<BYTE>(t.m_serialTelegram, t.m_serialTelegram + 14),
                ElementsAreArray(RPS_T1S));

    // Again with a CRC, twice: the CRC is taken with an empty check position each time.
    RPS_AIR crc;
    rpsTwoRockers(crc);
    crc.m_serialTelegram[3] = crc.m_org;
    // 0x9F is the two-rocker data byte from RPS_T2S_CRC.
    crc.m_serialTelegram[4] = 0x9F;
    crc.AddIDStatus();
    crc.AddIDStatus();
    EXPECT_THAT(std::vector<BYTE>(crc.m_serialTelegram, crc.m_serialTelegram + 14),
                ElementsAreArray(RPS_T2S_CRC));
}

} // namespace
