/*
 * Unit tests for CModuleConfig, driven through a fake sender that records each outgoing telegram
 * and a scripted message service that collects the boxes shown. Each test gets a fresh fixture, so
 * both lists start empty. The tests cover the three threshold views and how they clamp, the bytes
 * of each command, the error box when a send is refused, and how each kind of answer updates the
 * state or shows a box.
 */
#include "plugins/moduleconfig/ModuleConfig.h"

#include "ModuleConfigFakes.h"

#include "messagebox/testing/ScriptedMessageService.h"

#include <gtest/gtest.h>

using EAnswerKind = CSensorModuleProtocol::EAnswerKind;

namespace {

class ModuleConfigTest : public testing::Test {
protected:
    CFakeModuleSender sender;
    CScriptedMessageService messages;
    // Declared after the sender and the message service it takes by reference, so both exist when
    // it is built.
    CModuleConfig config{sender, messages};

    // Asserts that exactly one box was shown, with OK as its only button and the given caption,
    // text and icon.
    void ExpectOneMessage(const std::string& caption, const std::string& text, EMessageIcon icon) {
        ASSERT_EQ(messages.Messages().size(), 1u);
        const SMessage& m = messages.Messages()[0].message;
        EXPECT_EQ(m.caption, caption);
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.icon, icon);
        EXPECT_EQ(m.buttons, EMessageButtons::Ok);
    }
};

} // namespace

TEST_F(ModuleConfigTest, StartsAtZeroAndEmpty) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(config.Threshold(i), 0);
        EXPECT_EQ(config.ThresholdHexText(i), "0");
        EXPECT_EQ(config.ThresholdDecimalText(i), "0");
    }
    EXPECT_EQ(config.FirmwareVersion(), "");
}

TEST_F(ModuleConfigTest, WriteThresholdsSendsAd2FirstFromTheDecimalViews) {
    // "16", "32" and "48" are 0x10, 0x20 and 0x30. They go out third first, and the sender is
    // passed log 1.
    config.SetThresholdFromDecimalText(0, "16");
    config.SetThresholdFromDecimalText(1, "32");
    config.SetThresholdFromDecimalText(2, "48");
    EXPECT_TRUE(config.WriteThresholds());
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].code, 0x02);
    EXPECT_EQ(sender.sent[0].bytes, (std::vector<BYTE>{0x30, 0x20, 0x10, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sender.sent[0].log, 1);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ModuleConfigTest, ReadAndManufacturerCodeCommands) {
    // Read is code 0x40 with nine zero bytes. Only the first three bytes of the manufacturer code
    // write are checked.
    EXPECT_TRUE(config.Read());
    EXPECT_TRUE(config.WriteManufacturerCode(0x7FF));
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0].code, 0x40);
    EXPECT_EQ(sender.sent[0].bytes, std::vector<BYTE>(9, 0));
    EXPECT_EQ(sender.sent[1].code, 0x01);
    EXPECT_EQ(std::vector<BYTE>(sender.sent[1].bytes.begin(), sender.sent[1].bytes.begin() + 3),
              (std::vector<BYTE>{0x00, 0x07, 0xFF}));
}

struct SendFailureCase {
    const char* name;
    bool (*command)(CModuleConfig&);
    const char* text;
};

// Runs the same failure check once for each command listed below, and the case name becomes the
// test name suffix.
class SendFailure : public ModuleConfigTest, public testing::WithParamInterface<SendFailureCase> {};

TEST_P(SendFailure, ShowsTheCriticalSerialError) {
    // A result of 0 makes the fake report that the link refused the telegram.
    sender.result = 0;
    EXPECT_FALSE(GetParam().command(config));
    ExpectOneMessage("CRITICAL ERROR MODUL SERIAL", GetParam().text, EMessageIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SendFailure,
    testing::Values(
        SendFailureCase{"Read", [](CModuleConfig& c) { return c.Read(); },
                        "Failed to send telegram! Check wether Corvane is conected and wether "
                        "the correct COM port is selected!"},
        SendFailureCase{"WriteThresholds", [](CModuleConfig& c) { return c.WriteThresholds(); },
                        "Failed to send telegram! Check wether Corvane is conected and wether "
                        "the correct COM port is selected!"},
        SendFailureCase{"WriteManufacturerCode",
                        [](CModuleConfig& c) { return c.WriteManufacturerCode(1); },
                        "Failed to send telegram! "}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ModuleConfigTest, IdentityAnswerSetsChipIdAndManufacturerCodeOnly) {
    // The slider value 7 has to survive an identity answer, which sets only the chip ID and the
    // manufacturer code.
    config.SetThresholdFromSlider(0, 7);
    auto t = AnswerTelegram(0x00, {0x00, 0x07, 0xFF, 0}, {0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(config.HandleAnswer(t), EAnswerKind::Identity);
    EXPECT_EQ(config.ChipIdText(), "1020304");
    EXPECT_EQ(config.ManufacturerCodeText(), "7ff");
    EXPECT_EQ(config.Threshold(0), 7);
}

TEST_F(ModuleConfigTest, ThresholdAndVersionAnswers) {
    // Data bytes DB3 to DB1 map to thresholds 2 to 0: 0xC8 gives 200, 0x64 gives 100 and 0x05
    // gives 5.
    auto thresholds = AnswerTelegram(0x01, {0xC8, 0x64, 0x05, 0});
    EXPECT_EQ(config.HandleAnswer(thresholds), EAnswerKind::Thresholds);
    EXPECT_EQ(config.Threshold(0), 5);
    EXPECT_EQ(config.Threshold(1), 100);
    EXPECT_EQ(config.Threshold(2), 200);
    EXPECT_EQ(config.ThresholdHexText(2), "c8");
    EXPECT_EQ(config.ThresholdDecimalText(2), "200");

    auto version = AnswerTelegram(0x8C, {2, 0, 0x0A, 1});
    EXPECT_EQ(config.HandleAnswer(version), EAnswerKind::Version);
    EXPECT_EQ(config.FirmwareVersion(), "2.0.A.1");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ModuleConfigTest, WriteAnswersShowTheirBoxes) {
    auto failed = AnswerTelegram(0x19);
    config.HandleAnswer(failed);
    ExpectOneMessage("ERROR: Write", "Parameter write failed!", EMessageIcon::Error);
    // Clears the recorded box so that the next check again expects exactly one.
    messages.Reset();
    auto confirmed = AnswerTelegram(0x58);
    config.HandleAnswer(confirmed);
    ExpectOneMessage("Write confirmation", "Parameters succesfully downloaded to module!",
                     EMessageIcon::Information);
}

TEST_F(ModuleConfigTest, ThresholdViewsStayWithinARange) {
    // Every view clamps to 0..255: empty hex reads 0, decimal "4000" gives 255, and slider values
    // -3 and 300 give 0 and 255.
    config.SetThresholdFromHexText(1, "FF");
    EXPECT_EQ(config.Threshold(1), 255);
    config.SetThresholdFromHexText(1, "");
    EXPECT_EQ(config.Threshold(1), 0);
    config.SetThresholdFromDecimalText(1, "4000");
    EXPECT_EQ(config.Threshold(1), 255);
    config.SetThresholdFromSlider(2, -3);
    EXPECT_EQ(config.Threshold(2), 0);
    config.SetThresholdFromSlider(2, 300);
    EXPECT_EQ(config.Threshold(2), 255);
    config.SetThresholdFromSlider(3, 9); // no fourth converter
    EXPECT_EQ(config.Threshold(3), 0);
}
