// The facade with the USB module back end chosen by name, over the simulated FT2232: the
// receiving thread gets telegrams exactly as with the serial port, and sent telegrams reach
// the module.

#include "DLP2232Device.h"
#include "ft2232sim/SimD2xxApi.h"
#include "ft2232sim/SimFt2232.h"
#include "ft2232sim/SimUsbBus.h"
#include "linkwell/Linkwell.h"
#include "modulesim/CommandResponder.h"
#include "modulesim/FrameBuilder.h"
#include "support/RecordingTarget.h"

#include <deque>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace TelegramStructure;
using testing::ElementsAreArray;

namespace {

// One complete frame, pushed by the simulated module in the first test. Its decoded sender id and
// type name are checked after the stop.
const std::vector<BYTE> kRpsFrame = {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00,
                                     0x00, 0x12, 0x34, 0x56, 0x30, 0x0C};

class LinkwellUsb : public testing::Test {
protected:
    // Each test builds a fresh simulated bus holding one FT2232 and installs a provider, so
    // CDLP2232Device creates a CSimD2xxApi on this bus.
    void SetUp() override {
        bus = std::make_shared<CSimUsbBus>();
        chip = bus->AddFt2232("FT5X1Q");
        CDLP2232Device::SetD2xxProviderForTesting(
            [b = bus] { return std::make_unique<CSimD2xxApi>(b); });
    }
    // Passing nullptr removes the provider, so later tests in the program get the system driver
    // again.
    void TearDown() override { CDLP2232Device::SetD2xxProviderForTesting(nullptr); }

    std::shared_ptr<CSimUsbBus> bus;
    std::shared_ptr<CSimFt2232> chip;
};

TEST_F(LinkwellUsb, ReceivesAndSendsThroughTheSimulatedChip) {
    CLinkwell link;
    // The name is accepted in lower case.
    ASSERT_EQ(link.InitDevice("dlp2232"), TRUE);
    CStringArray ports;
    ASSERT_EQ(link.EnumPorts(ports), TRUE);
    // The chip added as "FT5X1Q" is listed as the single port "FT5X1QA".
    ASSERT_EQ(ports, CStringArray{"FT5X1QA"});
    CParamList params;
    ASSERT_EQ(link.EnumParam(&params), TRUE);
    ASSERT_EQ(link.Open(ports[0], &params), TRUE) << link.GetError();

    testutil::RecordingTarget target;
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, 0x8004, 0x8003), TRUE);
    chip->Module().PushFrame(kRpsFrame);
    std::vector<BYTE> fourBs = {0xA5, 0x5A, 0x0B, 0x07, 0x10, 0x20, 0x30, 0x08,
                                0xFF, 0x80, 0x00, 0x01, 0x00, 0x00};
    // The last byte is computed rather than written out. It is the low byte of the sum of bytes 2
    // to 12, wrapping in BYTE arithmetic.
    BYTE sum = 0;
    for (size_t i = 2; i < 13; ++i)
        sum = static_cast<BYTE>(sum + fourBs[i]);
    fourBs[13] = sum;
    chip->Module().PushFrame(fourBs);
    // Both frames must have produced a message before the command goes out.
    ASSERT_TRUE(target.waitFor(0x8004, 2));

    BasicTelegram command;
    const BYTE data[] = {0xFF, 0x80, 0x00, 0x00};
    command.encapsulateTCT(0x98, data, 4);
    ASSERT_EQ(link.SendTelegram(&command), TRUE) << link.GetError();

    ASSERT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    BasicTelegram t;
    ASSERT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
    // Both frames decode with code 600, as good frames do in the other receive tests.
    EXPECT_EQ(t.m_errorCode, 600u);
    EXPECT_EQ(t.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(t.m_id, 0x123456u);
    ASSERT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
    EXPECT_EQ(t.m_errorCode, 600u);
    EXPECT_EQ(t.m_org, 7);
    EXPECT_EQ(t.m_id, 0xFF800001u);

    // ReceivedFrames holds what the PC wrote to the module: exactly the one command.
    const auto sent = chip->Module().ReceivedFrames();
    ASSERT_EQ(sent.size(), 1u);
    // The module must get the first m_length + 3 bytes of the command's serial form unchanged.
    EXPECT_THAT(sent[0], ElementsAreArray(command.m_serialTelegram, command.m_length + 3));
    EXPECT_EQ(link.Close(), TRUE);
}

// The radio module of the module simulator behind the SPI side of the simulated chip: its
// frames go out through the chip, and the commands the PC sends there are answered by the
// simulator's command interpreter.
class SimulatorModule : public CSpiFrameSource {
public:
    // The responder starts from a module state built from baseId.
    explicit SimulatorModule(DWORD baseId) : m_responder(modulesim::ModuleState{baseId}) {}

    void Emit(const std::vector<BYTE>& frame) {
        // m_lock guards m_out, which Emit fills (directly from the test or through Take) and
        // NextFrame drains.
        std::lock_guard lock(m_lock);
        m_out.push_back(frame);
    }
    // Called by the chip with every frame the PC sent.
    void Take(const std::vector<BYTE>& frame) {
        // A frame the responder has no answer for produces nothing.
        if (auto answer = m_responder.answer(frame))
            Emit(*answer);
    }
    bool NextFrame(std::vector<BYTE>& frame) override {
        std::lock_guard lock(m_lock);
        // Returning false tells the chip that no frame is waiting.
        if (m_out.empty())
            return false;
        // Frames leave in the order they were emitted.
        frame = std::move(m_out.front());
        m_out.pop_front();
        return true;
    }

private:
    std::mutex m_lock;
    std::deque<std::vector<BYTE>> m_out;
    modulesim::CommandResponder m_responder;
};

TEST_F(LinkwellUsb, TalksToTheSimulatorsModuleOverSpi) {
    auto module = std::make_shared<SimulatorModule>(0xFF800000);
    // The source supplies the frames the chip passes to the PC. The sink receives every frame the
    // PC writes, and Take turns it into an answer.
    chip->Module().SetFrameSource(module);
    chip->Module().SetFrameSink([m = module.get()](const std::vector<BYTE>& f) { m->Take(f); });

    CLinkwell link;
    ASSERT_EQ(link.InitDevice("DLP2232"), TRUE);
    CParamList params;
    link.EnumParam(&params);
    ASSERT_EQ(link.Open("FT5X1QA", &params), TRUE) << link.GetError();
    testutil::RecordingTarget target;
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, 0x8004, 0x8003), TRUE);

    // The first posted message comes from this radio frame. The second comes from the answer to
    // the read command below.
    module->Emit(modulesim::buildRadioFrame({ORG_1BS, 0x09000000, 0x0001A2B3, 0x00}));
    ASSERT_TRUE(target.waitFor(0x8004, 1));
    BasicTelegram readBase;
    readBase.encapsulateTCT(0x58, nullptr, 0); // read the base ID
    ASSERT_EQ(link.SendTelegram(&readBase), TRUE) << link.GetError();
    ASSERT_TRUE(target.waitFor(0x8004, 2));
    ASSERT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);

    BasicTelegram contact, answer;
    ASSERT_EQ(link.GetTelegramFromBuffer(&contact, nullptr), TRUE);
    EXPECT_EQ(contact.m_typeName, "1BS-SNV85");
    EXPECT_EQ(contact.m_id, 0x0001A2B3u);
    ASSERT_EQ(link.GetTelegramFromBuffer(&answer, nullptr), TRUE);
    // The answer's bytes 4 and 5 match the top bytes of the base id 0xFF800000 given to
    // SimulatorModule.
    EXPECT_EQ(answer.m_kind, 4);
    EXPECT_EQ(answer.m_org, 0x98);
    EXPECT_EQ(answer.m_serialTelegram[4], 0xFF);
    EXPECT_EQ(answer.m_serialTelegram[5], 0x80);
    link.Close();
}

} // namespace
