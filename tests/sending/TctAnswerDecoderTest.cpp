/*
 * Feeds command answers built by Answer through CReceivingState, the same handling a posted answer
 * gets, then decodes the stored last telegram into an STctAnswerView. Each result is compared with
 * a view that has only the expected fields set. The org byte picks what is decoded.
 * CReceivingState also keeps the base ID from a base ID answer across later telegrams, and only
 * when that answer's checksum is right.
 */
#include "sending/TctAnswerDecoder.h"
#include "sending/ReceivingState.h"

#include "FrameUtil.h"

#include <gtest/gtest.h>

using namespace sending;
using sendingtest::Answer;
using sendingtest::Bytes;

namespace {

struct SAnswerCase {
    const char* what;
    BYTE org;
    Bytes data;
    STctAnswerView view;
};

class TctAnswers : public testing::TestWithParam<SAnswerCase> {};

TEST_P(TctAnswers, FillTheDialogFields) {
    const SAnswerCase& c = GetParam();
    // As the dialog sees it: through the common handling of a posted answer.
    CReceivingState state;
    // OnCommandAnswer stores the telegram and Decode reads it back through LastTelegram, so both
    // classes are exercised together.
    state.OnCommandAnswer(Answer(c.org, c.data));
    EXPECT_EQ(CTctAnswerDecoder::Decode(state.LastTelegram()), c.view) << c.what;
}

// The helpers build expected views with one field set, or two for Modem. Every other optional
// stays empty, so any extra decoded field fails the comparison.
STctAnswerView Speed(int index) {
    STctAnswerView v;
    v.serialSpeedIndex = index;
    return v;
}

// field points to an optional string member, so one helper serves both swVersion and baseId.
STctAnswerView Text(std::optional<std::string> STctAnswerView::*field, const char* text) {
    STctAnswerView v;
    v.*field = text;
    return v;
}

STctAnswerView Modem(const char* status, const char* id) {
    STctAnswerView v;
    v.modemStatus = status;
    v.modemRxId = id;
    return v;
}

STctAnswerView Sensitivity(int index) {
    STctAnswerView v;
    v.sensitivityIndex = index;
    return v;
}

// Org 0x8A maps 0x40, 0x20, 0x0F and 0x0A to speed indices 0 to 3 and decodes nothing for any
// other byte. 0x88 gives the sensitivity index from the first byte. 0x8C prints four bytes in hex
// without leading zeros, joined by dots, while 0x98 keeps all eight hex digits. 0xA8 reads OFF for
// a first byte of 0 and ON for 0x05, then the next two bytes as four hex digits. Orgs 0x58 and
// 0x19 decode nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, TctAnswers,
    testing::Values(
        SAnswerCase{"9.6", 0x8A, {0x40}, Speed(0)}, SAnswerCase{"19.2", 0x8A, {0x20}, Speed(1)},
        SAnswerCase{"38.4", 0x8A, {0x0F}, Speed(2)}, SAnswerCase{"57.8", 0x8A, {0x0A}, Speed(3)},
        SAnswerCase{"unknown speed leaves the list", 0x8A, {0x33}, {}},
        SAnswerCase{"HIGH", 0x88, {0x01}, Sensitivity(1)},
        SAnswerCase{"LOW", 0x88, {0x00}, Sensitivity(0)},
        SAnswerCase{"version",
                    0x8C,
                    {0x02, 0x1A, 0x03, 0x00},
                    Text(&STctAnswerView::swVersion, "2.1A.3.0")},
        SAnswerCase{
            "base ID", 0x98, {0x12, 0x34, 0x56, 0x78}, Text(&STctAnswerView::baseId, "12345678")},
        SAnswerCase{"base ID keeps leading zeros",
                    0x98,
                    {0x00, 0x0A, 0x00, 0x01},
                    Text(&STctAnswerView::baseId, "000A0001")},
        SAnswerCase{"modem off", 0xA8, {0x00, 0x12, 0x34}, Modem("OFF", "1234")},
        SAnswerCase{"modem on", 0xA8, {0x05, 0x00, 0x0B}, Modem("ON", "000B")},
        SAnswerCase{"acknowledge is not decoded", 0x58, {}, {}},
        SAnswerCase{"refusal is not decoded", 0x19, {}, {}}));

TEST(ReceivingState, RemembersTheBaseIdOfABaseIdAnswer) {
    CReceivingState state;
    // Before any base ID answer the ID is 0 and not reported.
    EXPECT_EQ(state.BaseId(), 0u);
    EXPECT_FALSE(state.BaseIdReported());

    // The four data bytes are read high byte first, giving 0xFF800000, and the stored telegram is
    // typed RCT.
    state.OnCommandAnswer(Answer(0x98, {0xFF, 0x80, 0x00, 0x00}));
    EXPECT_EQ(state.BaseId(), 0xFF800000u);
    EXPECT_TRUE(state.BaseIdReported());
    EXPECT_EQ(state.LastTelegram().m_typeName, "RCT");

    // Another answer or a radio telegram replaces the last telegram but keeps the base ID.
    state.OnCommandAnswer(Answer(0x58, {}));
    // BaseIdReported describes only the latest answer, so a different answer clears it while
    // BaseId keeps its value.
    EXPECT_FALSE(state.BaseIdReported());
    EXPECT_EQ(state.BaseId(), 0xFF800000u);
    TelegramStructure::BasicTelegram radio;
    radio.m_org = TelegramStructure::ORG_RPS;
    state.OnTelegramReceived(radio);
    EXPECT_EQ(state.LastTelegram().m_org, TelegramStructure::ORG_RPS);
    EXPECT_EQ(state.BaseId(), 0xFF800000u);
}

TEST(ReceivingState, DoesNotTrustABaseIdAnswerWithAWrongChecksum) {
    CReceivingState state;
    state.OnCommandAnswer(Answer(0x98, {0x11, 0x22, 0x33, 0x44}));
    TelegramStructure::BasicTelegram broken = Answer(0x98, {0xAA, 0xBB, 0xCC, 0xDD});
    // Index 13 is the checksum of an answer with 4 head bytes and 9 data bytes. Flipping its low
    // bit makes the sum wrong, so the earlier ID 0x11223344 must survive.
    broken.m_serialTelegram[13] ^= 0x01;
    state.OnCommandAnswer(broken);
    EXPECT_EQ(state.BaseId(), 0x11223344u);
}

} // namespace
