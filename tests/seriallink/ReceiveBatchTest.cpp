// The receiving thread with a device that hands out whole bursts: frames read ahead are
// decoded as one by one, handed to the buffer in batches under its limit, and notified.
#include "FakeDevice.h"
#include "TelegramReceiver.h"
#include "TelegramTestUtil.h"
#include "support/RecordingTarget.h"
#include "support/ThreadBlocked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace TelegramStructure;

namespace {

constexpr UINT kTelegramMsg = 0x8004;
constexpr UINT kErrorMsg = 0x8003;

// A 4BS radio frame of sender `id`.
std::vector<BYTE> FrameOf(DWORD id) {
    return testutil::radioFrame(ORG_4BS,
                                {0x00, 0x00, 0x00, 0x08, static_cast<BYTE>(id >> 24),
                                 static_cast<BYTE>(id >> 16), static_cast<BYTE>(id >> 8),
                                 static_cast<BYTE>(id)},
                                0x00);
}

std::vector<BYTE> Burst(DWORD firstId, int frames) {
    std::vector<BYTE> bytes;
    for (int i = 0; i < frames; ++i) {
        const std::vector<BYTE> f = FrameOf(firstId + static_cast<DWORD>(i));
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    return bytes;
}

class ReceiveBatchTest : public testing::Test {
protected:
    void SetUp() override { device.Open("fake0", nullptr); }
    void TearDown() override {
        if (receiver.IsReceiveingThreadRunning())
            receiver.StopReceivingTelegrams(TRUE);
    }

    std::vector<BasicTelegram> TakeAll() {
        std::vector<BasicTelegram> out;
        BasicTelegram t;
        while (receiver.GetTelegramFromBuffer(&t, nullptr))
            out.push_back(t);
        return out;
    }

    CFakeDevice device{20};
    CTelegramReceiver receiver{&device};
    testutil::RecordingTarget target;
};

TEST_F(ReceiveBatchTest, ABurstCostsOneDeviceCallNotTwoPerFrame) {
    device.Feed(Burst(1, 20));
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 20));
    // One call brought the burst; the thread may already wait in the next one.
    EXPECT_LE(device.ReceiveCalls(), 2u);
    const std::vector<BasicTelegram> got = TakeAll();
    ASSERT_EQ(got.size(), 20u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].m_errorCode, 600u);
        EXPECT_EQ(got[i].m_id, 1 + i);
    }
}

TEST_F(ReceiveBatchTest, BurstBeyondTheLimitKeepsLimitPlusOneAndReportsEachDrop) {
    device.Feed(Burst(1, 10));
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 4, kTelegramMsg, kErrorMsg), TRUE);
    ASSERT_TRUE(target.waitFor(kErrorMsg, 5));
    receiver.StopReceivingTelegrams(FALSE);

    // A telegram-by-telegram hand-over would post the same: five buffered, then five drops.
    std::vector<UINT> order;
    for (const testutil::PostedMessage& m : target.messages()) {
        order.push_back(m.message);
        EXPECT_EQ(m.wParam, m.message == kErrorMsg ? WPARAM{607} : WPARAM{0});
    }
    EXPECT_EQ(order, (std::vector<UINT>{kTelegramMsg, kTelegramMsg, kTelegramMsg, kTelegramMsg,
                                        kTelegramMsg, kErrorMsg, kErrorMsg, kErrorMsg, kErrorMsg,
                                        kErrorMsg}));
    EXPECT_EQ(receiver.GetError(), 503u);
    std::vector<DWORD> ids;
    for (const BasicTelegram& t : TakeAll())
        ids.push_back(t.m_id);
    EXPECT_EQ(ids, (std::vector<DWORD>{1, 2, 3, 4, 5}));
}

// How many telegram messages a burst read in one device call brings, by notice and message
// number; the drops beyond the limit are reported one by one in every case.
struct NoticeCase {
    const char* name;
    ETelegramNotice notice;
    UINT telegramMessage;
    DWORD limit;
    std::size_t telegramMessages;
    std::size_t dropMessages;
};

class ReceiveNoticeTest : public ReceiveBatchTest,
                          public testing::WithParamInterface<NoticeCase> {};

TEST_P(ReceiveNoticeTest, ABurstIsAnnouncedAsTheCallerChose) {
    const NoticeCase& c = GetParam();
    device.Feed(Burst(1, 20));
    ASSERT_EQ(receiver.SetTelegramNotice(c.notice), TRUE);
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, c.limit, c.telegramMessage, kErrorMsg),
              TRUE);
    // Once the thread has read the burst, the stop hands over what it has not yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && device.Pending() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(device.Pending(), 0u);
    receiver.StopReceivingTelegrams(FALSE);
    UINT buffered = 0;
    BasicTelegram first;
    ASSERT_TRUE(receiver.GetTelegramFromBuffer(&first, &buffered));
    EXPECT_EQ(buffered, std::min<DWORD>(20, c.limit + 1));

    std::size_t telegramMessages = 0;
    std::size_t dropMessages = 0;
    for (const testutil::PostedMessage& m : target.messages()) {
        if (m.message == kErrorMsg && m.wParam == 607)
            ++dropMessages;
        else if (m.message == c.telegramMessage)
            ++telegramMessages;
        else
            ADD_FAILURE() << "unexpected message " << m.message;
    }
    EXPECT_EQ(telegramMessages, c.telegramMessages);
    EXPECT_EQ(dropMessages, c.dropMessages);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, ReceiveNoticeTest,
    testing::Values(
        NoticeCase{"EachTelegram", ETelegramNotice::EachTelegram, kTelegramMsg, 100, 20, 0},
        NoticeCase{"EachTelegramWithDrops", ETelegramNotice::EachTelegram, kTelegramMsg, 4, 5, 15},
        NoticeCase{"EachBatch", ETelegramNotice::EachBatch, kTelegramMsg, 100, 1, 0},
        NoticeCase{"EachBatchWithDrops", ETelegramNotice::EachBatch, kTelegramMsg, 4, 1, 15},
        NoticeCase{"EachBatchWithoutMessage", ETelegramNotice::EachBatch, 0, 4, 0, 15}),
    [](const testing::TestParamInfo<NoticeCase>& p) { return p.param.name; });

TEST_F(ReceiveBatchTest, TheNoticeIsChosenWhileTheThreadIsStopped) {
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    EXPECT_EQ(receiver.SetTelegramNotice(ETelegramNotice::EachBatch), FALSE);
    EXPECT_EQ(receiver.GetError(), 501u);
    receiver.StopReceivingTelegrams(FALSE);
    EXPECT_EQ(receiver.SetTelegramNotice(ETelegramNotice::EachBatch), TRUE);
}

TEST_F(ReceiveBatchTest, FaultyFramesInABurstAreReadAsOneByOne) {
    std::vector<BYTE> stream = {0x00, 0x11, 0x22, 0x33}; // stray bytes: 602
    const std::vector<BYTE> tail[] = {
        {0xA5, 0x5A, 0x00, 0x05},                                                 // length 0: 601
        FrameOf(7),                                                               // 600
        {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x30, 0x0D}, // 604
        FrameOf(8),                                                               // 600
    };
    for (const auto& piece : tail)
        stream.insert(stream.end(), piece.begin(), piece.end());
    device.Feed(stream);
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 5));
    std::vector<DWORD> codes;
    for (const BasicTelegram& t : TakeAll())
        codes.push_back(t.m_errorCode);
    EXPECT_EQ(codes, (std::vector<DWORD>{602, 601, 600, 604, 600}));
}

// Hands out its bytes only when the test opens the gate, so that the thread can be told to
// stop while it holds a burst it has not decoded yet.
class GatedDevice : public CFakeDevice {
public:
    using CFakeDevice::CFakeDevice;

    BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) override {
        {
            std::unique_lock lock(m_gateLock);
            ++m_calls;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
        }
        return CFakeDevice::ReceiveAvailable(data, minimum, capacity, received);
    }

    void WaitForFirstCall() {
        std::unique_lock lock(m_gateLock);
        m_changed.wait(lock, [&] { return m_calls > 0; });
    }
    void OpenGate() {
        std::lock_guard lock(m_gateLock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_gateLock;
    std::condition_variable m_changed;
    int m_calls = 0;
    bool m_open = false;
};

TEST(ReceiveBatchStopTest, FramesCompleteAtTheStopAreBufferedAndAPartialOneIsDropped) {
    GatedDevice device(20);
    device.Open("fake0", nullptr);
    CTelegramReceiver receiver(&device);
    testutil::RecordingTarget target;
    std::vector<BYTE> bytes = Burst(1, 3);
    const std::vector<BYTE> partial = FrameOf(4);
    bytes.insert(bytes.end(), partial.begin(), partial.begin() + 6);
    device.Feed(bytes);

    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    device.WaitForFirstCall();
    std::atomic<pid_t> stopping{0};
    std::thread stopper([&] {
        stopping = testutil::CurrentThreadId();
        receiver.StopReceivingTelegrams(FALSE);
    });
    // The stop is asked for while the burst is still at the gate: the stopper waits for the
    // receiving thread to end.
    while (stopping == 0)
        std::this_thread::yield();
    EXPECT_TRUE(testutil::WaitUntilBlocked(stopping));
    device.OpenGate();
    stopper.join();

    EXPECT_FALSE(receiver.IsReceiveingThreadRunning());
    EXPECT_EQ(target.count(kTelegramMsg), 3u);
    std::vector<DWORD> ids;
    BasicTelegram t;
    while (receiver.GetTelegramFromBuffer(&t, nullptr))
        ids.push_back(t.m_id);
    EXPECT_EQ(ids, (std::vector<DWORD>{1, 2, 3}));
}

TEST_F(ReceiveBatchTest, SynchronousReadTakesOnlyItsOwnFrame) {
    // A probe reads one telegram; the next port (or the next probe) must find the rest.
    device.Feed(Burst(1, 3));
    BasicTelegram t;
    ASSERT_EQ(receiver.ReceiveTelegram(&t), TRUE);
    EXPECT_EQ(t.m_id, 1u);
    EXPECT_EQ(device.Pending(), 2 * FrameOf(2).size());
}

} // namespace
