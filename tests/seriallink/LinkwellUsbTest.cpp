// The facade with the USB module back end chosen by name, over the simulated FT2232: the
// receiving thread gets telegrams exactly as with the serial port, and sent telegrams reach
// the module.

#include "RecordingTarget.h"
#include "ft2232sim/SimD2xxApi.h"
#include "ft2232sim/SimFt2232.h"
#include "ft2232sim/SimUsbBus.h"
#include "linkwell/DLP2232Device.h"
#include "linkwell/Linkwell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace TelegramStructure;
using testing::ElementsAreArray;

namespace {

const std::vector<BYTE> kRpsFrame = {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00,
                                     0x00, 0x12, 0x34, 0x56, 0x30, 0x0C};

class LinkwellUsb : public testing::Test {
protected:
    void SetUp() override {
        bus = std::make_shared<CSimUsbBus>();
        chip = bus->AddFt2232("FT5X1Q");
        CDLP2232Device::SetD2xxProviderForTesting(
            [b = bus] { return std::make_unique<CSimD2xxApi>(b); });
    }
    void TearDown() override { CDLP2232Device::SetD2xxProviderForTesting(nullptr); }

    std::shared_ptr<CSimUsbBus> bus;
    std::shared_ptr<CSimFt2232> chip;
};

TEST_F(LinkwellUsb, ReceivesAndSendsThroughTheSimulatedChip) {
    CLinkwell link;
    ASSERT_EQ(link.InitDevice("dlp2232"), TRUE);
    CStringArray ports;
    ASSERT_EQ(link.EnumPorts(ports), TRUE);
    ASSERT_EQ(ports, CStringArray{"FT5X1QA"});
    CParamList params;
    ASSERT_EQ(link.EnumParam(&params), TRUE);
    ASSERT_EQ(link.Open(ports[0], &params), TRUE) << link.GetError();

    testutil::RecordingTarget target;
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, 0x8004, 0x8003), TRUE);
    chip->Module().PushFrame(kRpsFrame);
    std::vector<BYTE> fourBs = {0xA5, 0x5A, 0x0B, 0x07, 0x10, 0x20, 0x30, 0x08,
                                0xFF, 0x80, 0x00, 0x01, 0x00, 0x00};
    BYTE sum = 0;
    for (size_t i = 2; i < 13; ++i)
        sum = static_cast<BYTE>(sum + fourBs[i]);
    fourBs[13] = sum;
    chip->Module().PushFrame(fourBs);
    ASSERT_TRUE(target.waitFor(0x8004, 2));

    BasicTelegram command;
    const BYTE data[] = {0xFF, 0x80, 0x00, 0x00};
    command.encapsulateTCT(0x98, data, 4);
    ASSERT_EQ(link.SendTelegram(&command), TRUE) << link.GetError();

    ASSERT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    BasicTelegram t;
    ASSERT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
    EXPECT_EQ(t.m_errorCode, 600u);
    EXPECT_EQ(t.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(t.m_id, 0x123456u);
    ASSERT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
    EXPECT_EQ(t.m_errorCode, 600u);
    EXPECT_EQ(t.m_org, 7);
    EXPECT_EQ(t.m_id, 0xFF800001u);

    const auto sent = chip->Module().ReceivedFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0], ElementsAreArray(command.m_serialTelegram, command.m_length + 3));
    EXPECT_EQ(link.Close(), TRUE);
}

} // namespace
