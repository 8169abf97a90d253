/*
 * Tests of CSensorModuleProtocol's functions that keep no state: building each command's code and
 * nine data bytes, framing a command as a command telegram, and decoding answer telegrams by their
 * code and their kind.
 */
#include "plugins/moduleconfig/SensorModuleProtocol.h"

#include "ModuleConfigFakes.h"

#include <gtest/gtest.h>

using P = CSensorModuleProtocol;
using Bytes = std::array<BYTE, 9>;

TEST(SensorModuleProtocol, CommandsCarryTheirCodeAndNineBytes) {
    EXPECT_EQ(P::Read(), (P::SCommand{0x40, Bytes{}}));
    EXPECT_EQ(P::WriteThresholds(0x10, 0x20, 0x30),
              (P::SCommand{0x02, Bytes{0x30, 0x20, 0x10, 0, 0, 0, 0, 0, 0}}));
    // 0x7FF goes out big-endian as 00 07 FF ahead of fixed trailing bytes. For 0x12345678 the top
    // byte is dropped, so 0x34 comes first.
    EXPECT_EQ(P::WriteManufacturerCode(0x7FF),
              (P::SCommand{0x01, Bytes{0x00, 0x07, 0xFF, 0x53, 0x4E, 0x56, 0x37, 0x32, 0x21}}));
    // Only 24 bits of a code go out.
    EXPECT_EQ(P::WriteManufacturerCode(0x12345678).bytes[0], 0x34);
}

TEST(SensorModuleProtocol, FrameIsACommandTelegramOfFourteenBytes) {
    TelegramStructure::BasicTelegram t = P::Frame(P::WriteThresholds(1, 2, 3));
    const BYTE* f = t.m_serialTelegram;
    // The length counts the 11 bytes after the two sync bytes and the header byte, so 11 + 3 gives
    // fourteen.
    EXPECT_EQ(t.m_length + 3, 14);
    EXPECT_EQ(f[0], 0xA5);
    EXPECT_EQ(f[1], 0x5A);
    EXPECT_EQ(f[2] >> 5, TelegramStructure::KIND_TCT);
    EXPECT_EQ(f[3], 0x02);
    EXPECT_EQ((std::vector<BYTE>(f + 4, f + 7)), (std::vector<BYTE>{3, 2, 1}));
    EXPECT_TRUE(t.checksum(nullptr));
}

TEST(SensorModuleProtocol, DecodesEachAnswer) {
    // The fourth data byte 0x99 is not part of the manufacturer code, and the four ID bytes form
    // the chip ID high byte first.
    auto identity = AnswerTelegram(0x00, {0x00, 0x07, 0xFF, 0x99}, {0x01, 0x02, 0x03, 0x04});
    P::SAnswer a = P::Decode(identity);
    EXPECT_EQ(a.kind, P::EAnswerKind::Identity);
    EXPECT_EQ(a.chipId, 0x01020304u);
    EXPECT_EQ(a.manufacturerCode, 0x7FFu);

    // DB3 to DB1 come back reversed as thresholds 0 to 2, and DB0 0xEE is ignored.
    auto thresholds = AnswerTelegram(0x01, {0x30, 0x20, 0x10, 0xEE});
    a = P::Decode(thresholds);
    EXPECT_EQ(a.kind, P::EAnswerKind::Thresholds);
    EXPECT_EQ(a.thresholds, (std::array<BYTE, 3>{0x10, 0x20, 0x30}));

    auto version = AnswerTelegram(0x8C, {2, 0, 0x0A, 1});
    a = P::Decode(version);
    EXPECT_EQ(a.kind, P::EAnswerKind::Version);
    EXPECT_EQ(a.version, "2.0.A.1");
    auto wide = AnswerTelegram(0x8C, {0xFF, 0x10, 0, 0xAB});
    // Each byte prints as uppercase hex without padding, and the bytes are joined by dots.
    EXPECT_EQ(P::Decode(wide).version, "FF.10.0.AB");

    auto failed = AnswerTelegram(0x19);
    EXPECT_EQ(P::Decode(failed).kind, P::EAnswerKind::WriteFailed);
    auto confirmed = AnswerTelegram(0x58);
    EXPECT_EQ(P::Decode(confirmed).kind, P::EAnswerKind::WriteConfirmed);
}

TEST(SensorModuleProtocol, IgnoresOtherCodesAndKinds) {
    auto unknown = AnswerTelegram(0x98, {1, 2, 3, 4});
    EXPECT_EQ(P::Decode(unknown).kind, P::EAnswerKind::Ignored);
    // A radio telegram whose ORG happens to be an answer code.
    auto radio = AnswerTelegram(0x01, {1, 2, 3, 4});
    // It differs from a valid threshold answer only in its kind.
    radio.m_kind = TelegramStructure::KIND_RRT;
    EXPECT_EQ(P::Decode(radio).kind, P::EAnswerKind::Ignored);
}
