// The simulated FT2232 itself: what its engine does with command bytes written to it.

#include "ft2232sim/SimFt2232.h"
#include "ft2232sim/SimClock.h"
#include "ft2232sim/SimD2xxApi.h"
#include "ft2232sim/SimUsbBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using ReadyPolicy = CSimRadioModule::ReadyPolicy;

// Each test starts with the chip in MPSSE mode. Write checks that the call succeeded and returns
// how many bytes were taken; ReadAll asks for exactly the bytes QueueStatus reports and keeps only
// those Read delivered.
class SimFt2232Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chip.SetBitMode(0, d2xx::BITMODE_MPSSE), 0u); }

    DWORD Write(const Bytes& bytes) {
        DWORD done = 0;
        EXPECT_EQ(chip.Write(bytes.data(), static_cast<DWORD>(bytes.size()), &done), 0u);
        return done;
    }
    Bytes ReadAll() {
        Bytes bytes(chip.QueueStatus());
        DWORD done = 0;
        chip.Read(bytes.data(), static_cast<DWORD>(bytes.size()), &done);
        bytes.resize(done);
        return bytes;
    }

    CSimFt2232 chip;
};

TEST_F(SimFt2232Test, InvalidCommandsAreAnsweredWithFaAndTheCommand) {
    Write({0xAA, 0xAB, 0x8A});
    // Each unknown command byte is answered in order with 0xFA followed by the byte itself.
    EXPECT_EQ(ReadAll(), (Bytes{0xFA, 0xAA, 0xFA, 0xAB, 0xFA, 0x8A}));
}

TEST_F(SimFt2232Test, NothingIsExecutedOutsideTheEngineMode) {
    chip.SetBitMode(0, d2xx::BITMODE_RESET);
    // After the bit-mode reset the bytes are still taken, but none of them runs: nothing is queued
    // to read, and the set-low-bits command 0x80 leaves the direction at zero.
    EXPECT_EQ(Write({0xAA, 0x80, 0x55, 0xFF}), 4u);
    EXPECT_EQ(chip.QueueStatus(), 0u);
    EXPECT_EQ(chip.LowDirection(), 0);
}

TEST_F(SimFt2232Test, LineReadsShowOutputsAndTheModuleLines) {
    chip.Module().SetStatusLine(true);
    // 0x80 and 0x82 set the low and high pin bytes as value then direction, and 0x81 and 0x83 read
    // them back. The low byte reads 0x28 as written plus 0x04 from ADBUS2, giving 0x2C; the high
    // byte reads 0x04 as written plus 0x02 from the status line, giving 0x06.
    Write({0x80, 0x28, 0x7B, 0x82, 0x04, 0x04, 0x81, 0x83});
    // ADBUS2 (data in) idles high, ADBUS5 is the module's ready line; ACBUS1 its status.
    EXPECT_EQ(ReadAll(), (Bytes{0x2C, 0x06}));
}

TEST_F(SimFt2232Test, LoopbackCutsTheModuleOff) {
    chip.Module().SetReadyPolicy(ReadyPolicy::Always);
    chip.Module().PushFrame({0xA5, 0x5A, 0x01, 0x01});
    // Chip select low (active), clock 2 bytes in with loop-back still on.
    Write({0x80, 0x20, 0x7B, 0x24, 0x01, 0x00});
    EXPECT_EQ(ReadAll(), (Bytes{0x00, 0x00}));
    // 0x85 turns loop-back off, so the same read now yields the frame's first two bytes; 0x80 0x28
    // 0x7B then raises chip select again.
    Write({0x85, 0x24, 0x01, 0x00, 0x80, 0x28, 0x7B});
    EXPECT_EQ(ReadAll(), (Bytes{0xA5, 0x5A}));
}

TEST_F(SimFt2232Test, ModuleAssemblesFramesAcrossTransfersAndSkipsPadding) {
    std::vector<Bytes> sunk;
    chip.Module().SetFrameSink([&sunk](const Bytes& frame) { sunk.push_back(frame); });
    const Bytes frameA{0xA5, 0x5A, 0x03, 0xAB, 0x08, 0xB6};
    const Bytes frameB{0xA5, 0x5A, 0x02, 0x10, 0x12};
    // These are three transfers, each running from chip select low (0x20) to high (0x28), with
    // counts given as the length bytes plus one. The first writes A5 5A 03 AB. The second writes
    // 08 B6 00 00, which completes frame A and leaves two zero bytes that are skipped. The third
    // writes frame B whole.
    Write({0x85, 0x80, 0x20, 0x7B, 0x11, 0x03, 0x00, 0xA5, 0x5A, 0x03, 0xAB, 0x80, 0x28, 0x7B,
           0x80, 0x20, 0x7B, 0x11, 0x03, 0x00, 0x08, 0xB6, 0x00, 0x00, 0x80, 0x28, 0x7B, 0x80,
           0x20, 0x7B, 0x11, 0x04, 0x00, 0xA5, 0x5A, 0x02, 0x10, 0x12, 0x80, 0x28, 0x7B});
    EXPECT_EQ(chip.Module().ReceivedFrames(), (std::vector<Bytes>{frameA, frameB}));
    EXPECT_EQ(sunk, chip.Module().ReceivedFrames());
    EXPECT_EQ(chip.Module().Transfers().size(), 3u);
}

// A frame source other than the built-in queue, e.g. a module simulator.
class CountingSource final : public CSpiFrameSource {
public:
    bool NextFrame(Bytes& frame) override {
        // The last byte is 0x02 plus the counter, which follows the same rule as frame A above,
        // where 03 + AB + 08 = B6.
        frame = {0xA5, 0x5A, 0x02, m_next, static_cast<BYTE>(0x02 + m_next)};
        ++m_next;
        return true;
    }

private:
    BYTE m_next = 1;
};

TEST_F(SimFt2232Test, FramesComeFromTheConnectedSourcePaddedToGroups) {
    chip.Module().SetFrameSource(std::make_shared<CountingSource>());
    // 0x88 waits for ready, then 0x24 0F 00 reads sixteen bytes: two five-byte frames, each padded
    // with zeros to eight bytes.
    Write({0x85, 0x80, 0x20, 0x7B, 0x88, 0x24, 0x0F, 0x00, 0x80, 0x28, 0x7B});
    EXPECT_EQ(ReadAll(), (Bytes{0xA5, 0x5A, 0x02, 0x01, 0x03, 0, 0, 0, //
                                0xA5, 0x5A, 0x02, 0x02, 0x04, 0, 0, 0}));
}

TEST_F(SimFt2232Test, WaitForReadyStallsUntilPurged) {
    chip.Module().SetReadyPolicy(ReadyPolicy::Never);
    chip.SetTransmitCapacity(16);
    // With ready never set, the wait at 0x88 stalls, so the invalid 0xAA behind it stays queued
    // and unanswered. A capacity of 16 with 2 bytes already queued takes only 14 of the next 20.
    // Purging the transmit side then drops the stalled commands, and the chip answers again.
    EXPECT_EQ(Write({0x88, 0xAA}), 2u);
    EXPECT_EQ(chip.QueueStatus(), 0u) << "the invalid command waits behind the stall";
    EXPECT_EQ(chip.QueuedCommandBytes(), 2u);
    EXPECT_EQ(Write(Bytes(20, 0x87)), 14u) << "only the transmit capacity is taken";

    chip.Purge(d2xx::PURGE_TX);
    EXPECT_EQ(chip.QueuedCommandBytes(), 0u);
    Write({0xAB});
    EXPECT_EQ(ReadAll(), (Bytes{0xFA, 0xAB}));
}

TEST_F(SimFt2232Test, ReadsWaitForDataOnlyWhenTheModuleHasNone) {
    // Ready policy WritesOrData: a write passes at once, a read waits for a frame.
    Write({0x85, 0x88, 0x80, 0x20, 0x7B, 0x11, 0x00, 0x00, 0x42, 0x80, 0x28, 0x7B});
    EXPECT_EQ(chip.QueuedCommandBytes(), 0u);
    Write({0x89, 0x88, 0x80, 0x20, 0x7B, 0x24, 0x00, 0x00, 0x80, 0x28, 0x7B});
    EXPECT_EQ(chip.QueueStatus(), 0u);
    // The stalled read resumes once this frame arrives and delivers only the one byte it asked
    // for.
    chip.Module().PushFrame({0xA5, 0x5A, 0x01, 0x01});
    EXPECT_EQ(ReadAll(), (Bytes{0xA5}));
}

TEST(SimFt2232ClockTest, ReadDelayRunsOnTheClock) {
    auto clock = std::make_shared<CSimClock>();
    CSimFt2232 chip(clock);
    chip.SetBitMode(0, d2xx::BITMODE_MPSSE);
    chip.SetReadDelay(10);
    DWORD done = 0;
    const BYTE command = 0xAA;
    chip.Write(&command, 1, &done);
    // The two-byte answer to 0xAA becomes readable only after the shared clock has moved the full
    // read delay of 10; 9 is not enough.
    clock->Sleep(9);
    EXPECT_EQ(chip.QueueStatus(), 0u);
    clock->Sleep(1);
    EXPECT_EQ(chip.QueueStatus(), 2u);
}

TEST(SimUsbBusTest, ChannelsOpenOnceAndChannelBIsListedOnly) {
    auto bus = std::make_shared<CSimUsbBus>();
    // One FT2232 is listed as two channels, named by its serial with A and B added. Channel A
    // opens only once at a time, even across the two API objects sharing the bus. Channel B never
    // opens. A second Close of the same handle is refused, and after Close the other object can
    // open A.
    bus->AddFt2232("FT5X1Q");
    CSimD2xxApi first(bus);
    CSimD2xxApi second(bus);
    DWORD count = 0;
    ASSERT_EQ(first.CreateDeviceInfoList(&count), 0u);
    ASSERT_EQ(count, 2u);
    d2xx::DeviceInfoNode nodes[2];
    ASSERT_EQ(first.GetDeviceInfoList(nodes, &count), 0u);
    EXPECT_STREQ(nodes[0].SerialNumber, "FT5X1QA");
    EXPECT_STREQ(nodes[1].SerialNumber, "FT5X1QB");
    EXPECT_EQ(nodes[0].Type, d2xx::DEVICE_2232C);
    EXPECT_EQ(nodes[0].ID, d2xx::USB_ID_FT2232);

    d2xx::Handle handle = nullptr;
    d2xx::Handle other = nullptr;
    EXPECT_EQ(first.OpenEx("FT5X1QA", &handle), 0u);
    EXPECT_NE(second.OpenEx("FT5X1QA", &other), 0u);
    EXPECT_NE(second.OpenEx("FT5X1QB", &other), 0u);
    EXPECT_EQ(first.Close(handle), 0u);
    EXPECT_EQ(first.Close(handle), d2xx::STATUS_INVALID_HANDLE);
    EXPECT_EQ(second.OpenEx("FT5X1QA", &other), 0u);
    EXPECT_EQ(second.Close(other), 0u);
}

} // namespace
