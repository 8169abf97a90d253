// The serial back end with the receiving thread reading an idle pseudo-terminal: a telegram
// sent meanwhile waits at most for the read in progress, not for the reads after it.

#include "ForwardingDevice.h"
#include "PseudoTerminal.h"
#include "SerialDevice.h"
#include "TelegramReceiver.h"
#include "support/ThreadBlocked.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using TelegramStructure::BasicTelegram;

// Passes everything to the serial device and counts the reads that have ended; notes the
// reading thread so that a test can tell when it waits inside a read.
class CountingDevice : public ForwardingDevice {
public:
    explicit CountingDevice(CSerialDevice& device) : ForwardingDevice(device) {}

    unsigned ReadsEnded() const { return m_readsEnded; }
    pid_t ReaderId() const { return m_reader; }

    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override {
        m_reader = testutil::CurrentThreadId();
        const BOOL ok = Inner().Receive(data, count, received);
        ++m_readsEnded;
        return ok;
    }

private:
    std::atomic<unsigned> m_readsEnded{0};
    std::atomic<pid_t> m_reader{0};
};

TEST(SerialSendTurnTest, SendOnAnIdleLineWaitsAtMostForTheReadInProgress) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    CSerialDevice serial;
    CParamList params;
    serial.EnumParam(&params);
    params.SetParam("RD Timeout Constant", DWORD{300});
    ASSERT_TRUE(serial.Open(pty.SlavePath(), &params)) << serial.GetError();
    CountingDevice device(serial);
    CTelegramReceiver receiver(&device);
    ASSERT_TRUE(receiver.StartReceivingTelegrams(nullptr, 100, 0x8004, 0x8003));

    for (BYTE round = 0; round < 3; ++round) {
        SCOPED_TRACE(int{round});
        while (device.ReaderId() == 0) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(testutil::WaitUntilBlocked(device.ReaderId())) << "a read waits on the line";
        BasicTelegram command;
        const BYTE data[] = {0xFF, 0x80, 0x00, round};
        command.encapsulateTCT(0x98, data, 4);
        const unsigned before = device.ReadsEnded();
        ASSERT_TRUE(receiver.SendTelegram(&command)) << serial.GetError();
        EXPECT_LE(device.ReadsEnded() - before, 1u);
        const std::size_t frameBytes = command.m_length + 3u;
        EXPECT_EQ(pty.Read(frameBytes), std::vector<BYTE>(command.m_serialTelegram,
                                                          command.m_serialTelegram + frameBytes));
    }
    ASSERT_TRUE(receiver.StopReceivingTelegrams(TRUE));
}

} // namespace
