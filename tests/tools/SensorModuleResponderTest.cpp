/*
 * Tests SensorModuleResponder, which takes one command frame and returns the answer frames for it.
 * Frames are built with commandFrame and turned back by decode through the PC library's
 * BasicTelegram, so each answer is compared as a code and its nine data bytes. Command 0x40 reads
 * and is answered with three frames. 0x02 writes the thresholds and 0x01 the manufacturer code; a
 * write is answered with 0x58 when taken and with 0x19 when refused, and a refused write leaves
 * the state as it was.
 */
#include "modulesim/SensorModuleResponder.h"

#include "PcPort.h"

#include "linkwell/BasicTelegram.h"

#include <gtest/gtest.h>

using namespace modulesim;
using testutil::commandFrame;

namespace {

using Bytes = std::vector<BYTE>;

struct Answer {
    BYTE code;
    Bytes data; // the nine data bytes: DB3..DB0, ID3..ID0, status
    friend bool operator==(const Answer&, const Answer&) = default;
};

// Prints bytes as numbers so that failure messages show values, not characters.
void PrintTo(const Answer& a, std::ostream* os) {
    *os << "code " << int(a.code) << " data";
    for (BYTE b : a.data)
        *os << ' ' << int(b);
}

// Decodes the answer frames as the program does.
std::vector<Answer> decode(const std::vector<Bytes>& frames) {
    std::vector<Answer> answers;
    for (const Bytes& frame : frames) {
        TelegramStructure::BasicTelegram t;
        std::copy(frame.begin(), frame.end(), t.m_serialTelegram);
        // The length is the low five bits of the third byte, which decapsulateRCT needs to find
        // the body; every answer must be a 14-byte frame of kind RCT.
        t.m_length = t.m_serialTelegram[2] & 0x1F;
        BYTE body[29] = {};
        BYTE count = 0;
        EXPECT_EQ(frame.size(), 14u);
        EXPECT_TRUE(t.decapsulateRCT(body, &count));
        EXPECT_EQ(t.m_kind, TelegramStructure::KIND_RCT);
        answers.push_back({t.m_org, Bytes(body, body + count)});
    }
    return answers;
}

// Appends MANUFACTURER_CODE_GUARD after the three code bytes; a 0x01 write without exactly this
// tail is refused.
Bytes guarded(Bytes code) {
    code.insert(code.end(), sensor::MANUFACTURER_CODE_GUARD.begin(),
                sensor::MANUFACTURER_CODE_GUARD.end());
    return code;
}

// Both answers carry nine zero data bytes; only the code tells acceptance from refusal.
const Answer confirmed{0x58, Bytes(9, 0)};
const Answer failed{0x19, Bytes(9, 0)};

} // namespace

TEST(SensorModuleResponder, ReadAnswersVersionIdentityAndThresholds) {
    SensorModuleState state;
    state.version = {2, 0, 0x0A, 1};
    state.chipId = 0x01020304;
    state.manufacturerCode = 0x7FF;
    state.thresholds = {0x10, 0x20, 0x30};
    SensorModuleResponder module(state);
    // The code 0x7FF appears as 00 07 FF ahead of the chip ID in big-endian order, and the
    // thresholds come back last first: stored 10 20 30, read as 30 20 10.
    EXPECT_EQ(decode(module.answer(commandFrame(0x40, Bytes(9, 0)))),
              (std::vector<Answer>{{0x8C, {2, 0, 0x0A, 1, 0, 0, 0, 0, 0}},
                                   {0x00, {0x00, 0x07, 0xFF, 0, 1, 2, 3, 4, 0}},
                                   {0x01, {0x30, 0x20, 0x10, 0, 0, 0, 0, 0, 0}}}));
}

TEST(SensorModuleResponder, WritesAreConfirmedAndReadBack) {
    SensorModuleResponder module(SensorModuleState{});
    EXPECT_EQ(decode(module.answer(commandFrame(0x02, {0xC8, 0x64, 0x05, 0, 0, 0, 0, 0, 0}))),
              std::vector<Answer>{confirmed});
    EXPECT_EQ(decode(module.answer(commandFrame(0x01, guarded({0x00, 0x04, 0x2A})))),
              std::vector<Answer>{confirmed});
    // The written thresholds C8 64 05 are stored reversed, so the read at 0x40 gives them back in
    // the order they were written.
    EXPECT_EQ(module.state().thresholds, (std::array<BYTE, 3>{0x05, 0x64, 0xC8}));
    EXPECT_EQ(module.state().manufacturerCode, 0x42Au);

    const std::vector<Answer> read = decode(module.answer(commandFrame(0x40, Bytes(9, 0))));
    ASSERT_EQ(read.size(), 3u);
    // Rebuilds the code from the first three data bytes: 0x00 << 16 | 0x04 << 8 | 0x2A = 0x42A.
    EXPECT_EQ(read[1].data[0] << 16 | read[1].data[1] << 8 | read[1].data[2], 0x42A);
    EXPECT_EQ(read[2], (Answer{0x01, {0xC8, 0x64, 0x05, 0, 0, 0, 0, 0, 0}}));
}

struct RefusedCase {
    const char* name;
    BYTE command;
    Bytes data;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedWrite : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWrite, AnswersWriteFailedAndKeepsTheState) {
    const SensorModuleState before;
    SensorModuleResponder module(before);
    EXPECT_EQ(decode(module.answer(commandFrame(GetParam().command, GetParam().data))),
              std::vector<Answer>{failed});
    EXPECT_EQ(module.state(), before);
}

// 00 08 00 is 0x800 = 2048, one above 0x7FF; a thresholds write is refused when its last data byte
// is not zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWrite,
    testing::Values(RefusedCase{"code without guard", 0x01, {0x00, 0x07, 0xFF, 0, 0, 0, 0, 0, 0}},
                    RefusedCase{"code with one guard byte wrong",
                                0x01,
                                {0x00, 0x07, 0xFF, 0x53, 0x4E, 0x56, 0x37, 0x32, 0x22}},
                    RefusedCase{"code wider than 11 bits", 0x01, guarded({0x00, 0x08, 0x00})},
                    RefusedCase{"thresholds with padding", 0x02, {1, 2, 3, 0, 0, 0, 0, 0, 1}}));

TEST(SensorModuleResponder, IgnoresOtherCommandsAndShortFrames) {
    SensorModuleResponder module(SensorModuleState{});
    // 0x58 gets no answer from this responder, and 0x40 with four data bytes instead of nine is
    // too short; the bare two-byte frame is ignored as well.
    EXPECT_TRUE(module.answer(commandFrame(0x58, Bytes(9, 0))).empty()); // transceiver read
    EXPECT_TRUE(module.answer(commandFrame(0x40, Bytes(4, 0))).empty());
    EXPECT_TRUE(module.answer({0xA5, 0x5A}).empty());
}
