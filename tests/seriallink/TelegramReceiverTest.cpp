/*
 * Exercises CTelegramReceiver over a CFakeDevice that each test feeds with bytes, either all at
 * once or per read call. ReadTelegram parses one frame from the stream and reports the outcome in
 * m_errorCode, m_length and the decoded fields, and the parameterised cases pin down that mapping
 * for good, broken and missing input. StartReceivingTelegrams runs a thread that reads frames,
 * buffers them and posts kTelegramMsg or kErrorMsg to a RecordingTarget, and GetTelegramFromBuffer
 * drains that buffer. State errors come back through GetError, and TearDown stops any thread a
 * test left running.
 */
#include "TelegramReceiver.h"
#include "FakeDevice.h"
#include "TelegramTestUtil.h"
#include "support/RecordingTarget.h"
#include "support/ZoneGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace TelegramStructure;
using testing::ElementsAre;

namespace {

// Message numbers handed to StartReceivingTelegrams; the tests tell a telegram notice from an
// error notice only by these values.
constexpr UINT kTelegramMsg = 0x8004;
constexpr UINT kErrorMsg = 0x8003;

// A kind 0 frame with length 11 (header 0x0B) and id 0x123456; its last byte is the low byte of
// the sum from index 2 on: 0x0B+0x05+0x30+0x12+0x34+0x56+0x30 = 0x10C, giving 0x0C.
const std::vector<BYTE> kRpsFrame = {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00,
                                     0x00, 0x12, 0x34, 0x56, 0x30, 0x0C};

class ReceiverTest : public testing::Test {
protected:
    // Every test starts on an open port; StateErrors closes it to reach the not-open error.
    void SetUp() override { device.Open("fake0", nullptr); }
    void TearDown() override {
        // Stopping an idle receiver fails with 502 (see StateErrors), so only a running thread is
        // stopped; TRUE is the form that also drops the notify target, as
        // DetachedStopPostsNothingMore shows.
        if (receiver.IsReceiveingThreadRunning())
            receiver.StopReceivingTelegrams(TRUE);
    }

    BasicTelegram readOne() {
        BasicTelegram t;
        receiver.ReadTelegram(&t);
        return t;
    }

    // Declared before the receiver, so it is built first and destroyed last, since the receiver is
    // given its address at construction.
    CFakeDevice device{20};
    CTelegramReceiver receiver{&device};
    testutil::RecordingTarget target;
};

// What the frame reader makes of one piece of the byte stream.
struct StreamCase {
    const char* what;
    std::vector<BYTE> bytes;
    BOOL result;
    DWORD errorCode;
    BYTE length;
};

// Lets gtest print a failing case by its label rather than by its raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class FrameReaderTest : public ReceiverTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(FrameReaderTest, ReadsOneTelegram) {
    const StreamCase& c = GetParam();
    device.Feed(c.bytes);
    BasicTelegram t;
    EXPECT_EQ(receiver.ReadTelegram(&t), c.result);
    EXPECT_EQ(t.m_errorCode, c.errorCode);
    EXPECT_EQ(t.m_length, c.length);
}

// The wrong checksum case differs from kRpsFrame only in its last byte (0x0D for 0x0C) and still
// returns TRUE with 604: a whole frame was read, just not a valid one. A header cut short by
// silence reports the same 606 and length 0 as no bytes at all.
INSTANTIATE_TEST_SUITE_P(
    Streams, FrameReaderTest,
    testing::Values(
        StreamCase{"good radio frame", kRpsFrame, TRUE, 600, 11},
        StreamCase{"wrong checksum", {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x30, 0x0D},
                   TRUE, 604, 11},
        StreamCase{"stray bytes", {0x00, 0x11, 0x22, 0x33}, FALSE, 602, 4},
        StreamCase{"length zero", {0xA5, 0x5A, 0x00, 0x05}, FALSE, 601, 4},
        StreamCase{"truncated body", {0xA5, 0x5A, 0x0B, 0x05, 1, 2, 3, 4, 5}, FALSE, 603, 15},
        StreamCase{"silence", {}, FALSE, 606, 0},
        StreamCase{"three bytes then silence", {0xA5, 0x5A, 0x0B}, FALSE, 606, 0}),
    [](const auto& param) {
        // Test names may hold only letters, digits and underscores, so "good radio frame" becomes
        // good_radio_frame.
        std::string name = param.param.what;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(ReceiverTest, DecodesByKind) {
    device.Feed(kRpsFrame);
    BasicTelegram rrt = readOne();
    EXPECT_EQ(rrt.m_kind, 0);
    EXPECT_EQ(rrt.m_valid, TRUE);
    EXPECT_EQ(rrt.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(rrt.m_id, 0x123456u);

    // Header 0x83 has 4 in its top three bits and length 3 in its low five; the checksum 0x17 is
    // the low byte of 0x83+0x8C+0x08 = 0x117.
    device.Feed({0xA5, 0x5A, 0x83, 0x8C, 0x08, 0x17}); // kind 4: command answer
    BasicTelegram rct = readOne();
    EXPECT_EQ(rct.m_kind, 4);
    EXPECT_EQ(rct.m_typeName, "RCT");
    EXPECT_EQ(rct.m_org, 0x8C);

    // Header 0xA3 gives kind 5; the checksum holds (0xA3+0xAB+0x08 = 0x156), so the code is 600,
    // yet no type name is set.
    device.Feed({0xA5, 0x5A, 0xA3, 0xAB, 0x08, 0x56}); // kind 5 is not decoded
    BasicTelegram tct = readOne();
    EXPECT_EQ(tct.m_errorCode, 600u);
    EXPECT_EQ(tct.m_kind, 5);
    EXPECT_TRUE(tct.m_typeName.empty());
}

TEST_F(ReceiverTest, StrayBytesKeepFirstThreeAndNextFrameReadsNormally) {
    device.Feed({0x00, 0x11, 0x22, 0x33});
    BasicTelegram stray = readOne();
    EXPECT_EQ(stray.m_errorCode, 602u);
    // Of the four stray bytes only the first three reach the frame; the fourth slot stays zero.
    EXPECT_THAT(std::vector<BYTE>(stray.m_serialTelegram, stray.m_serialTelegram + 4),
                ElementsAre(0x00, 0x11, 0x22, 0x00));
    EXPECT_EQ(readOne().m_errorCode, 606u) << "the pause after the junk";
    // A good frame after the junk and the pause reads normally, so the reader is not left out of
    // step with the stream.
    device.Feed(kRpsFrame);
    EXPECT_EQ(readOne().m_errorCode, 600u);
}

TEST_F(ReceiverTest, PartialHeaderIsCompletedByASecondRead) {
    // The first read of 4 times out with 2 bytes; the rest arrives for the second read.
    device.FeedAtRead(1, {0xA5, 0x5A});
    // The second read gets kRpsFrame from index 2 on, so the two parts form the whole frame only
    // if the first read's two bytes are kept.
    device.FeedAtRead(2, std::vector<BYTE>(kRpsFrame.begin() + 2, kRpsFrame.end()));
    BasicTelegram t = readOne();
    EXPECT_EQ(t.m_errorCode, 600u);
    EXPECT_EQ(t.m_id, 0x123456u);
}

TEST_F(ReceiverTest, TimeStampIsLocalTimeOfTheHeader) {
    // A zone away from UTC, whatever the machine's: a stamp in UTC shows in the hour.
    const testutil::ZoneGuard zone;
    const std::time_t before = std::time(nullptr);
    device.Feed(kRpsFrame);
    BasicTelegram t = readOne();
    // time() may lag the precise clock by a tick.
    const std::time_t after = std::time(nullptr) + 1;
    // The stamp is the local calendar time of a second between the two moments.
    bool found = false;
    // Each second from before to after, both included, is tried in local time; a stamp taken in
    // UTC would miss them all by the zone's offset in the hour.
    for (std::time_t second = before; second <= after && !found; ++second) {
        std::tm local{};
        localtime_r(&second, &local);
        found = t.m_time.wYear == local.tm_year + 1900 && t.m_time.wMonth == local.tm_mon + 1 &&
                t.m_time.wDay == local.tm_mday && t.m_time.wHour == local.tm_hour &&
                t.m_time.wMinute == local.tm_min && t.m_time.wSecond == local.tm_sec;
    }
    EXPECT_TRUE(found) << t.m_time.wHour << ":" << t.m_time.wMinute << ":" << t.m_time.wSecond;
    EXPECT_LT(t.m_time.wMilliseconds, 1000);
}

TEST_F(ReceiverTest, ThreadBuffersAndNotifies) {
    // A limit of 100 is far above the two frames fed, so nothing is dropped here.
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    device.Feed(kRpsFrame);
    device.Feed({0xA5, 0x5A, 0x0B, 0x05, 0x30, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x30, 0x0D});
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 2));

    BasicTelegram t;
    UINT count = 0;
    // With both frames still held the count comes back as 2; on the empty buffer the call returns
    // FALSE and sets it to 0.
    ASSERT_EQ(receiver.GetTelegramFromBuffer(&t, &count), TRUE);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(t.m_errorCode, 600u);
    EXPECT_EQ(t.m_valid, TRUE);
    ASSERT_EQ(receiver.GetTelegramFromBuffer(&t, &count), TRUE);
    EXPECT_EQ(t.m_errorCode, 604u) << "broken telegrams are buffered too";
    EXPECT_EQ(receiver.GetTelegramFromBuffer(&t, &count), FALSE);
    EXPECT_EQ(count, 0u);
    // The first notice posted carries 0 in wParam.
    EXPECT_EQ(target.messages()[0].wParam, 0u);
}

TEST_F(ReceiverTest, FullBufferDropsAndReportsOverflow) {
    // With a limit of 2, four frames overflow it: three fit and the fourth raises an error notice
    // with wParam 607.
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 2, kTelegramMsg, kErrorMsg), TRUE);
    for (int i = 0; i < 4; ++i)
        device.Feed(kRpsFrame);
    ASSERT_TRUE(target.waitFor(kErrorMsg, 1));
    EXPECT_EQ(target.count(kTelegramMsg), 3u) << "the buffer holds limit + 1";
    for (const auto& m : target.messages()) {
        if (m.message == kErrorMsg) {
            EXPECT_EQ(m.wParam, 607u);
        }
    }
    ASSERT_EQ(receiver.StopReceivingTelegrams(FALSE), TRUE);
    // The overflow leaves 503 as the last error even after a clean stop.
    EXPECT_EQ(receiver.GetError(), 503u);
    UINT count = 0;
    BasicTelegram t;
    receiver.GetTelegramFromBuffer(&t, &count);
    EXPECT_EQ(count, 3u) << "the buffer survives the stop";
}

TEST_F(ReceiverTest, StartClearsTheBufferOfTheLastRun) {
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 10, kTelegramMsg, kErrorMsg), TRUE);
    device.Feed(kRpsFrame);
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 1));
    receiver.StopReceivingTelegrams(FALSE);
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 10, kTelegramMsg, kErrorMsg), TRUE);
    BasicTelegram t;
    // Preset to 99 so that the expected 0 proves the call writes the count even when it finds
    // nothing.
    UINT count = 99;
    EXPECT_EQ(receiver.GetTelegramFromBuffer(&t, &count), FALSE);
    EXPECT_EQ(count, 0u);
}

TEST_F(ReceiverTest, StateErrors) {
    BasicTelegram t;
    // Stop before any start fails with 502; Start accepts a null target, and while the thread runs
    // both a second Start and a direct ReceiveTelegram fail with 501.
    EXPECT_EQ(receiver.StopReceivingTelegrams(FALSE), FALSE);
    EXPECT_EQ(receiver.GetError(), 502u);

    ASSERT_EQ(receiver.StartReceivingTelegrams(nullptr, 10, kTelegramMsg, kErrorMsg), TRUE);
    EXPECT_EQ(receiver.StartReceivingTelegrams(nullptr, 10, kTelegramMsg, kErrorMsg), FALSE);
    EXPECT_EQ(receiver.GetError(), 501u);
    EXPECT_EQ(receiver.ReceiveTelegram(&t), FALSE);
    EXPECT_EQ(receiver.GetError(), 501u);
    receiver.StopReceivingTelegrams(FALSE);

    // With the port closed, Start, ReceiveTelegram and SendTelegram each fail with 504.
    device.Close();
    EXPECT_EQ(receiver.StartReceivingTelegrams(nullptr, 10, kTelegramMsg, kErrorMsg), FALSE);
    EXPECT_EQ(receiver.GetError(), 504u);
    EXPECT_EQ(receiver.ReceiveTelegram(&t), FALSE);
    EXPECT_EQ(receiver.GetError(), 504u);
    EXPECT_EQ(receiver.SendTelegram(&t), FALSE);
    EXPECT_EQ(receiver.GetError(), 504u);

    const std::pair<UINT, const char*> texts[] = {
        {501, "Receiving thread is running"},
        {502, "Receiving thread is not running"},
        {503, "No free place for new telegrams in buffer"},
        {504, "Device port is not open"},
        {505, "Unknown error number"},
    };
    // FormatErrorMsg returns TRUE for each of these codes, 505 included, and fills in the matching
    // text.
    for (const auto& [code, text] : texts) {
        std::string s;
        EXPECT_EQ(receiver.FormatErrorMsg(code, s), TRUE);
        EXPECT_EQ(s, text);
    }
}

TEST_F(ReceiverTest, SendWritesTheFrameLength) {
    BasicTelegram tct;
    const BYTE data[] = {0x08};
    // encapsulateTCT(0xAB, {0x08}) builds the same six bytes that DecodesByKind reads as a kind 5
    // frame, checksum 0x56 included.
    tct.encapsulateTCT(0xAB, data, 1);
    ASSERT_EQ(receiver.SendTelegram(&tct), TRUE);
    EXPECT_THAT(device.Sent(), ElementsAre(0xA5, 0x5A, 0xA3, 0xAB, 0x08, 0x56));

    BasicTelegram air;
    air.m_kind = KIND_AIR;
    air.m_length = 4;
    // Sent() keeps everything written so far, hence the expected size adds the first telegram's 6
    // bytes.
    ASSERT_EQ(receiver.SendTelegram(&air), TRUE);
    EXPECT_EQ(device.Sent().size(), 6u + 14u) << "kind 7 always goes out as 14 bytes";
}

TEST_F(ReceiverTest, DetachedStopPostsNothingMore) {
    ASSERT_EQ(receiver.StartReceivingTelegrams(&target, 10, kTelegramMsg, kErrorMsg), TRUE);
    CNotifyTarget* window = nullptr;
    // GetProcWindow reports the target while the thread runs and null after Stop(TRUE).
    receiver.GetProcWindow(&window);
    EXPECT_EQ(window, &target);
    ASSERT_EQ(receiver.StopReceivingTelegrams(TRUE), TRUE);
    receiver.GetProcWindow(&window);
    EXPECT_EQ(window, nullptr);
}

TEST_F(ReceiverTest, StopReturnsWithinOneReadTimeout) {
    // Here 300 ms is the read timeout the stop is measured against, long enough for a waiting read
    // to be caught.
    CFakeDevice slow(300);
    slow.Open("slow", nullptr);
    CTelegramReceiver r(&slow);
    ASSERT_EQ(r.StartReceivingTelegrams(nullptr, 10, kTelegramMsg, kErrorMsg), TRUE);
    // The stop meets a read that is waiting.
    while (slow.ReceiveCalls() == 0)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(r.StopReceivingTelegrams(FALSE), TRUE);
    // Three timeouts leave room for the read in progress to end and the thread to be joined.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300 * 3));
    EXPECT_EQ(r.IsReceiveingThreadRunning(), FALSE);
}

TEST_F(ReceiverTest, LostPortIsRetriedOncePerReadTimeout) {
    CFakeDevice gone(100);
    gone.Open("gone", nullptr);
    // Unplug makes reads fail, so the thread keeps retrying the port until stopped.
    gone.Unplug();
    CTelegramReceiver r(&gone);
    ASSERT_EQ(r.StartReceivingTelegrams(&target, 10, kTelegramMsg, kErrorMsg), TRUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(r.StopReceivingTelegrams(FALSE), TRUE);
    // About 5 tries in 500 ms; a spinning loop makes thousands.
    EXPECT_LE(gone.ReceiveCalls(), 20u);
    // A lost port posts nothing to the target, neither telegrams nor error notices.
    EXPECT_EQ(target.messages().size(), 0u);
}

TEST_F(ReceiverTest, DestructorStopsTheThread) {
    // A second receiver on the fixture's device, so the fixture's own receiver stays idle and
    // TearDown has nothing to stop.
    auto r = std::make_unique<CTelegramReceiver>(&device);
    ASSERT_EQ(r->StartReceivingTelegrams(&target, 10, kTelegramMsg, kErrorMsg), TRUE);
    r.reset();
    // A frame fed after reset would be posted if the thread still ran; the 50 ms sleep gives it
    // time to show up.
    device.Feed(kRpsFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(target.messages().size(), 0u);
}

} // namespace
