#include "FakeDevice.h"
#include "TelegramReceiver.h"
#include "support/RecordingTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace TelegramStructure;

namespace {

constexpr UINT kTelegramMsg = 0x8004;
constexpr UINT kErrorMsg = 0x8003;
constexpr UINT kLinkMsg = 0x8010;

const std::vector<BYTE> kRpsFrame = {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00,
                                     0x00, 0x00, 0x12, 0x34, 0x56, 0x30, 0x0C};

// A receiver with automatic reconnection on a fake port that the test unplugs.
class ReceiverReconnectTest : public testing::Test {
protected:
    void SetUp() override {
        device.Open("ttyFAKE", nullptr);
        ASSERT_EQ(receiver.SetAutoReconnect(TRUE, kLinkMsg, nullptr), TRUE);
        ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    }
    void TearDown() override {
        if (receiver.IsReceiveingThreadRunning())
            receiver.StopReceivingTelegrams(TRUE);
    }

    // Waits (in real time, generously) until the receiver has called Open `n` times in all.
    bool WaitForOpenCalls(size_t n) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (device.OpenCalls() < n) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::vector<WPARAM> LinkStates() const {
        std::vector<WPARAM> states;
        for (const auto& m : target.messages())
            if (m.message == kLinkMsg)
                states.push_back(m.wParam);
        return states;
    }

    CFakeDevice device{50};
    CTelegramReceiver receiver{&device};
    testutil::RecordingTarget target;
};

TEST_F(ReceiverReconnectTest, ReopensTheSamePortAndReceivesOnAfterTheGap) {
    device.Feed(kRpsFrame);
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 1));
    const auto lostAt = std::chrono::system_clock::now();
    device.Unplug();
    ASSERT_TRUE(target.waitFor(kLinkMsg, 1));
    ASSERT_TRUE(WaitForOpenCalls(2)) << "one try fails";
    device.Replug();
    ASSERT_TRUE(target.waitFor(kLinkMsg, 2, std::chrono::seconds(5)));
    device.Feed(kRpsFrame);
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 2));

    EXPECT_EQ(LinkStates(),
              (std::vector<WPARAM>{CTelegramReceiver::LINK_LOST, CTelegramReceiver::LINK_BACK}));
    EXPECT_EQ(device.m_portName, "ttyFAKE");
    EXPECT_EQ(device.IsDeviceOpen(), TRUE);
    // The lost message carries the moment of the loss, the back message a later one.
    std::vector<LPARAM> moments;
    for (const auto& m : target.messages())
        if (m.message == kLinkMsg)
            moments.push_back(m.lParam);
    const auto lostMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(lostAt.time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(moments[0]), static_cast<double>(lostMs), 1000.0);
    EXPECT_GE(moments[1] - moments[0], 1000);
    BasicTelegram t;
    ASSERT_EQ(receiver.GetTelegramFromBuffer(&t, nullptr), TRUE);
    ASSERT_EQ(receiver.GetTelegramFromBuffer(&t, nullptr), TRUE);
    EXPECT_EQ(t.m_errorCode, RESULT_OK);
    // Nothing else came through the gap: no error notification, no phantom telegram.
    EXPECT_EQ(target.count(kErrorMsg), 0u);
    EXPECT_EQ(receiver.GetTelegramFromBuffer(&t, nullptr), FALSE);
}

TEST_F(ReceiverReconnectTest, AGoneAdapterIsTriedOnTheScheduleWithoutSpinning) {
    const auto unplugged = std::chrono::steady_clock::now();
    device.Unplug();
    ASSERT_TRUE(target.waitFor(kLinkMsg, 1));
    // Two tries (the open of SetUp is the first call), at about 1 s and 3 s after the loss;
    // ReopenScheduleTest pins the exact moments. A loop without pauses would get there at
    // once, and would go on opening thousands of times.
    ASSERT_TRUE(WaitForOpenCalls(3));
    EXPECT_GE(std::chrono::steady_clock::now() - unplugged, std::chrono::milliseconds(2900));
    EXPECT_LE(device.OpenCalls(), 4u);
    EXPECT_LE(device.ReceiveCalls(), 5u);
    EXPECT_EQ(LinkStates(), std::vector<WPARAM>{CTelegramReceiver::LINK_LOST});
}

TEST_F(ReceiverReconnectTest, StopEndsTheGapAtOnce) {
    device.Unplug();
    ASSERT_TRUE(target.waitFor(kLinkMsg, 1));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(receiver.StopReceivingTelegrams(FALSE), TRUE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(receiver.SetAutoReconnect(FALSE, 0, nullptr), TRUE);
}

TEST(ReceiverReconnectSetupTest, ChangingTheSettingWhileRunningIsRefused) {
    CFakeDevice device(20);
    device.Open("ttyFAKE", nullptr);
    CTelegramReceiver receiver(&device);
    testutil::RecordingTarget target;
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 10, kTelegramMsg, kErrorMsg), TRUE);
    EXPECT_EQ(receiver.SetAutoReconnect(TRUE, kLinkMsg, nullptr), FALSE);
    EXPECT_EQ(receiver.GetError(), CTelegramReceiver::ERR_THREAD_RUNNING);
    receiver.StopReceivingTelegrams(TRUE);
}

} // namespace
