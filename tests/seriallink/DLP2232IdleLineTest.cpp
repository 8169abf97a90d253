// The USB module back end while the line is idle, with the library's frame reader and
// receiving thread on top, over the simulated FT2232 on a virtual clock: what timed-out
// reads leave behind in the chip, and how long a send waits for the receiving side.

#include "DLP2232TestFixture.h"
#include "ForwardingDevice.h"
#include "TelegramReceiver.h"
#include "support/ThreadBlocked.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace dlptest;
using TelegramStructure::BasicTelegram;

constexpr DWORD kTenMinutesMs = 10 * 60 * 1000;

Bytes FrameOf(const BasicTelegram& t) {
    return Bytes(t.m_serialTelegram, t.m_serialTelegram + t.m_length + 3);
}

class DLP2232IdleLineTest : public DLP2232Fixture {};

TEST_F(DLP2232IdleLineTest, TenMinutesOfSilenceEndInTimeoutsAndLoseNoTelegram) {
    OpenDevice();
    CTelegramReceiver reader(&device);
    // One read per 100 ms "Queue Timeout"; the bound only stops a loop whose reads no longer
    // wait (they would not move the clock on).
    constexpr int kMostReads = kTenMinutesMs / 100 + 100;
    std::map<UINT, int> errors;
    int reads = 0;
    const DWORD start = clock->GetTickCount();
    while (clock->GetTickCount() - start < kTenMinutesMs && reads < kMostReads) {
        BasicTelegram t;
        EXPECT_FALSE(reader.ReadTelegram(&t));
        ++errors[device.GetError()];
        ++reads;
    }
    EXPECT_EQ(errors, (std::map<UINT, int>{{CDLP2232Device::ERR_TIMEOUT, reads}}))
        << "every read of the silent line times out";
    EXPECT_EQ(chip->QueuedCommandBytes(), 0u) << "no read left its commands in the chip";

    const Bytes first = RadioFrame(0x31);
    const Bytes second = RadioFrame(0x32);
    chip->Module().PushFrame(first);
    chip->Module().PushFrame(second);
    for (const Bytes& frame : {first, second}) {
        BasicTelegram t;
        ASSERT_TRUE(reader.ReadTelegram(&t)) << t.m_errorCode;
        EXPECT_EQ(t.m_errorCode, TelegramStructure::RESULT_OK);
        EXPECT_EQ(FrameOf(t), frame);
    }
}

// A module that becomes ready just as the timed-out read gives up: what the chip clocked
// in until then is handed out by that read, and the frame goes on intact in the next one.
TEST_F(DLP2232IdleLineTest, BytesClockedAsTheReadGivesUpBelongToIt) {
    OpenDevice();
    const Bytes frame = RadioFrame(0x51);
    bool ready = false;
    bus->SetCallHook(CSimUsbBus::Call::Purge, [&](const CSimUsbBus::CallRecord& call) {
        if (!ready && call.arg1 == d2xx::PURGE_TX) {
            ready = true;
            chip->Module().PushFrame(frame);
            chip->QueueStatus(); // the engine runs the stalled read before the purge
        }
    });
    BYTE buffer[10] = {};
    DWORD received = 0;
    ASSERT_TRUE(device.Receive(buffer, 4, &received)) << device.GetError();
    EXPECT_TRUE(ready);
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(device.GetError(), CErrorHandler::NO_ERROR_CODE);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(frame.begin(), frame.begin() + 4));
    ASSERT_TRUE(device.Receive(buffer, 10, &received)) << device.GetError();
    EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(frame.begin() + 4, frame.end()));
}

// A device function between two reads of the idle line is answered in both modes: the
// timed-out read left nothing queued in the chip for the function's command to wait behind.
TEST_F(DLP2232IdleLineTest, DeviceFunctionAfterATimedOutReadIsAnswered) {
    chip->Module().SetStatusLine(true);
    for (int grouped : {1, 0}) {
        SCOPED_TRACE(grouped);
        params.SetParam("CS 4 bytes", grouped);
        device.Close();
        OpenDevice();
        BYTE buffer[4] = {};
        DWORD received = 99;
        ASSERT_FALSE(device.Receive(buffer, 4, &received));
        ASSERT_EQ(device.GetError(), CDLP2232Device::ERR_TIMEOUT);
        EXPECT_EQ(received, 0u);
        BYTE args[32] = {1, 10, 0}; // ACBUS1 high, within 10 ms
        EXPECT_TRUE(device.CallFunction(FN_DLP_WAIT_LINE, args)) << device.GetError();
        EXPECT_EQ(chip->QueuedCommandBytes(), 0u);
    }
}

// Passes everything to the USB device; once armed, sends a frame right after the next
// complete 4-byte read, i.e. between a telegram's header and its body.
class SendAfterHeaderDevice : public ForwardingDevice {
public:
    explicit SendAfterHeaderDevice(CDLP2232Device& device) : ForwardingDevice(device) {}

    void SendAfterNextHeader(Bytes frame) { m_pending = std::move(frame); }
    bool Sent() const { return m_sent; }

    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override {
        const BOOL ok = Inner().Receive(data, count, received);
        if (ok && count == 4 && !m_pending.empty()) {
            m_sent = Inner().Send(m_pending.data(), static_cast<DWORD>(m_pending.size()));
            m_pending.clear();
        }
        return ok;
    }

private:
    Bytes m_pending;
    bool m_sent = false;
};

TEST_F(DLP2232IdleLineTest, SendBetweenHeaderAndBodyLosesNothing) {
    OpenDevice();
    SendAfterHeaderDevice gap(device);
    CTelegramReceiver reader(&gap);
    BasicTelegram idle;
    ASSERT_FALSE(reader.ReadTelegram(&idle));
    ASSERT_EQ(device.GetError(), CDLP2232Device::ERR_TIMEOUT);

    const Bytes first = RadioFrame(0x41);
    const Bytes second = RadioFrame(0x42);
    const Bytes command = RadioFrame(0x99);
    chip->Module().PushFrame(first);
    chip->Module().PushFrame(second);
    gap.SendAfterNextHeader(command);
    for (const Bytes& frame : {first, second}) {
        BasicTelegram t;
        EXPECT_TRUE(reader.ReadTelegram(&t)) << t.m_errorCode;
        EXPECT_EQ(t.m_errorCode, TelegramStructure::RESULT_OK);
        EXPECT_EQ(FrameOf(t), frame);
    }
    EXPECT_TRUE(gap.Sent());
    EXPECT_EQ(chip->Module().ReceivedFrames(), std::vector<Bytes>{command});
}

// A virtual clock on which a test can stop the next thread that sleeps, until it lets it
// go: the receiving thread then stays inside its read, holding the device.
class ParkingClock final : public CWaitClock {
public:
    DWORD GetTickCount() override { return m_clock.GetTickCount(); }
    void Sleep(DWORD milliseconds) override {
        {
            std::unique_lock lock(m_lock);
            if (m_parkNext) {
                m_parkNext = false;
                m_parked = true;
                m_parkedAt = m_clock.GetTickCount();
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_parked; });
            }
        }
        m_clock.Sleep(milliseconds);
    }

    void ParkNextSleeper() {
        std::lock_guard lock(m_lock);
        m_parkNext = true;
    }
    // The tick count at which the sleeper was stopped.
    DWORD WaitUntilParked() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_parked; });
        return m_parkedAt;
    }
    void Release() {
        {
            std::lock_guard lock(m_lock);
            m_parked = false;
        }
        m_changed.notify_all();
    }

private:
    CSimClock m_clock;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_parkNext = false;
    bool m_parked = false;
    DWORD m_parkedAt = 0;
};

struct TurnCase {
    const char* name;
    int grouped;  // "CS 4 bytes"
    DWORD readMs; // how long one read of the idle line waits
};

class DLP2232SendTurnTest : public testing::TestWithParam<TurnCase> {};

// The receiving thread reads the idle line without a pause between its reads. A send that
// comes while a read runs waits for that read only: its transfer starts no later than the
// moment the read gives up.
TEST_P(DLP2232SendTurnTest, SendOnAnIdleLineWaitsOnlyForTheReadInProgress) {
    const TurnCase& c = GetParam();
    auto clock = std::make_shared<ParkingClock>();
    auto bus = std::make_shared<CSimUsbBus>();
    auto chip = bus->AddFt2232(kSerial, clock);
    CDLP2232Device device(std::make_unique<CSimD2xxApi>(bus), clock);
    CParamList params;
    device.EnumParam(&params);
    params.SetParam("CS 4 bytes", c.grouped);
    ASSERT_TRUE(device.Open(kPort, &params)) << device.GetError();
    chip->ClearWrittenBytes();

    CTelegramReceiver receiver(&device);
    ASSERT_TRUE(receiver.StartReceivingTelegrams(nullptr, 100, 0x8004, 0x8003));
    // A plain lock lets the sender in now and then; every round must show the turn.
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        chip->ClearWrittenBytes();
        clock->ParkNextSleeper();
        // The receiving thread is now inside a read, holding the device; the read gives up
        // at most c.readMs later.
        const DWORD parkedAt = clock->WaitUntilParked();

        std::atomic<pid_t> senderId{0};
        BOOL sent = FALSE;
        std::thread sender([&] {
            senderId = testutil::CurrentThreadId();
            BasicTelegram command;
            const BYTE data[] = {0xFF, 0x80, 0x00, static_cast<BYTE>(round)};
            command.encapsulateTCT(0x98, data, 4);
            sent = receiver.SendTelegram(&command);
        });
        while (senderId == 0) {
            std::this_thread::yield();
        }
        const bool senderWaits = testutil::WaitUntilBlocked(senderId);
        clock->Release();
        sender.join();
        ASSERT_TRUE(senderWaits);
        ASSERT_TRUE(sent) << device.GetError();

        // The reads of the idle line never get past their first wait, so the send's chip
        // select is the first line change of the round.
        const auto events = chip->LineEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_LE(events.front().time - parkedAt, c.readMs)
            << "the send waited for " << (events.front().time - parkedAt) << " ms of reads";
    }
    ASSERT_TRUE(receiver.StopReceivingTelegrams(TRUE));
    EXPECT_EQ(chip->Module().ReceivedFrames().size(), static_cast<std::size_t>(kRounds));
}

INSTANTIATE_TEST_SUITE_P(BothModes, DLP2232SendTurnTest,
                         testing::Values(TurnCase{"Grouped", 1, 100},    // "Queue Timeout"
                                         TurnCase{"Ungrouped", 0, 300}), // "Safety Timeout"
                         [](const testing::TestParamInfo<TurnCase>& p) { return p.param.name; });

} // namespace
