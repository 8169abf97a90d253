/*
 * Tests CommandResponder, which takes a command frame and returns an optional answer frame built
 * from its ModuleState. expectAnswer decodes each answer the way received command frames are
 * decoded and checks its kind, answer code and nine data bytes. Read commands must answer with
 * their own codes and values. Setting commands must be acknowledged with 0x58 and then show
 * through the matching read. Refused parameters answer 0x19 and leave the state as it was, and
 * unknown codes or frames of another kind get no answer.
 */
#include "modulesim/CommandResponder.h"

#include "PcPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace modulesim;
using testutil::commandFrame;

namespace {

using Bytes = std::vector<BYTE>;

// These values reappear in the read cases: base ID 0xFF800000 as FF 80 00 00, sensitivity 1, modem
// off with ID 0 as {0, 0, 0}, and version {2, 6, 3, 0}.
ModuleState initialState() {
    return ModuleState{0xFF800000, 1, false, 0, {2, 6, 3, 0}};
}

// Checks the answer frame's layout and returns its code and nine data bytes.
void expectAnswer(const std::optional<Bytes>& frame, BYTE code, const Bytes& data) {
    ASSERT_TRUE(frame.has_value());
    // 14 bytes are two sync bytes, the header, the code byte, nine data bytes and the checksum.
    ASSERT_EQ(frame->size(), 14u);
    TelegramStructure::BasicTelegram t;
    std::copy(frame->begin(), frame->end(), t.m_serialTelegram);
    // The length is the low five bits of the header, under the three kind bits, and decapsulateRCT
    // relies on it being set.
    t.m_length = t.m_serialTelegram[2] & 0x1F;
    BYTE body[29] = {};
    BYTE count = 0;
    ASSERT_TRUE(t.decapsulateRCT(body, &count));
    EXPECT_EQ(t.m_kind, TelegramStructure::KIND_RCT);
    EXPECT_EQ(t.m_org, code);
    Bytes padded = data;
    // Zeros pad the expected data to nine bytes, so a case lists only its leading bytes; the empty
    // list for RD_DB_ERROR_STATISTICS means all nine bytes are zero.
    padded.resize(9, 0);
    EXPECT_EQ(Bytes(body, body + count), padded);
}

struct ReadCase {
    const char* name;
    BYTE command;
    BYTE answer;
    Bytes data;
};

// Test output names the case, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadCommand : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCommand, AnswersWithItsCodeAndLayout) {
    const ReadCase& c = GetParam();
    CommandResponder responder(initialState());
    expectAnswer(responder.answer(commandFrame(c.command, Bytes(9, 0))), c.answer, c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCommand,
    testing::Values(ReadCase{"RD_IDBASE", 0x58, 0x98, {0xFF, 0x80, 0x00, 0x00}},
                    ReadCase{"RD_SYS_SW_VERSION", 0x4B, 0x8C, {2, 6, 3, 0}},
                    ReadCase{"RD_RX_SENSITIVITY", 0x48, 0x88, {1}},
                    ReadCase{"RD_SYS_SERIAL_SPEED", 0x49, 0x8A, {0x40}},
                    ReadCase{"RD_MODEM_STATUS", 0x68, 0xA8, {0, 0, 0}},
                    ReadCase{"RD_DB_ERROR_STATISTICS", 0x50, 0x90, {}}),
    [](const testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

struct SetCase {
    const char* name;
    BYTE command;
    Bytes data;
    BYTE readCommand;
    BYTE readAnswer;
    Bytes readData;
};

// Test output names the case, not its bytes.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingCommand : public testing::TestWithParam<SetCase> {};

TEST_P(SettingCommand, IsAcknowledgedAndReadBack) {
    const SetCase& c = GetParam();
    CommandResponder responder(initialState());
    Bytes data = c.data;
    data.resize(9, 0);
    // A setting is answered with 0x58 and no data; the following read then shows the stored value,
    // for MODEM_ON the on flag 1 followed by the ID.
    expectAnswer(responder.answer(commandFrame(c.command, data)), 0x58, {});
    expectAnswer(responder.answer(commandFrame(c.readCommand, Bytes(9, 0))), c.readAnswer,
                 c.readData);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingCommand,
    testing::Values(
        SetCase{"SET_IDBASE", 0x18, {0xFF, 0x81, 0x23, 0x80}, 0x58, 0x98, {0xFF, 0x81, 0x23, 0x80}},
        SetCase{"SET_RX_SENSITIVITY_LOW", 0x08, {0}, 0x48, 0x88, {0}},
        SetCase{"MODEM_ON", 0x28, {0x12, 0x34}, 0x68, 0xA8, {1, 0x12, 0x34}}),
    [](const testing::TestParamInfo<SetCase>& i) { return std::string(i.param.name); });

TEST(CommandResponder, ModemOffKeepsTheModemId) {
    CommandResponder responder(initialState());
    responder.answer(commandFrame(0x28, {0xAB, 0xCD, 0, 0, 0, 0, 0, 0, 0}));
    // 0x2A is acknowledged like a setting, and the read afterwards shows the flag cleared and the
    // ID 0xABCD still there.
    expectAnswer(responder.answer(commandFrame(0x2A, Bytes(9, 0))), 0x58, {});
    expectAnswer(responder.answer(commandFrame(0x68, Bytes(9, 0))), 0xA8, {0, 0xAB, 0xCD});
}

TEST(CommandResponder, AcknowledgesTheOtherListedCommands) {
    // Each code gets a fresh responder, and the state must compare equal to the initial one
    // afterwards, so these commands must change nothing.
    for (BYTE code : Bytes{0x00, 0x09, 0x0A, 0x10, 0x11, 0x12, 0x30, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(code));
        CommandResponder responder(initialState());
        // The bootloader command carries 8 data bytes (a 13-byte frame).
        const Bytes data(code == 0x00 ? 8 : 9, 0);
        expectAnswer(responder.answer(commandFrame(code, data)), 0x58, {});
        EXPECT_EQ(responder.state(), initialState());
    }
}

TEST(CommandResponder, RefusesOutOfRangeParametersAndKeepsTheState) {
    CommandResponder responder(initialState());
    // Sensitivity 2 is refused, while the cases above accept 0 and 1; a SET_IDBASE frame with only
    // two data bytes is refused as well.
    expectAnswer(responder.answer(commandFrame(0x08, {2, 0, 0, 0, 0, 0, 0, 0, 0})), 0x19, {});
    expectAnswer(responder.answer(commandFrame(0x18, {0xFF, 0x81})), 0x19, {});
    EXPECT_EQ(responder.state(), initialState());
}

TEST(CommandResponder, AnswersLongerCommandFramesToo) {
    // Port detection reads the version with 11 data bytes.
    CommandResponder responder(initialState());
    // The answer is still the usual 14-byte frame, so its length does not depend on the command's
    // length.
    expectAnswer(responder.answer(commandFrame(0x4B, Bytes(11, 0))), 0x8C, {2, 6, 3, 0});
}

TEST(CommandResponder, GivesNoAnswerToUnknownCommandsOrOtherKinds) {
    CommandResponder responder(initialState());
    // Neither 0x51 nor 0x40 appears among the answered codes, so both give an empty optional and
    // no acknowledgement.
    EXPECT_FALSE(responder.answer(commandFrame(0x51, Bytes(9, 0))).has_value());
    EXPECT_FALSE(responder.answer(commandFrame(0x40, Bytes(9, 0))).has_value());
    // A radio telegram to transmit (kind 3) with the ORG of a command code.
    Bytes trt = commandFrame(0x58, Bytes(9, 0));
    // 0x6B puts kind 3 in the top three bits and keeps the length 0x0B in the low five bits.
    trt[2] = 0x6B;
    // The checksum is a byte sum from the header on, so it drops the old kind bits (0xA0) and adds
    // the new ones (0x60), leaving the frame consistent; only its kind keeps it from being
    // answered.
    trt.back() = static_cast<BYTE>(trt.back() - 0xA0 + 0x60);
    EXPECT_FALSE(responder.answer(trt).has_value());
}

} // namespace
