/*
 * Runs a serial device against a fresh pseudo-terminal, once with Use Overlapped set to 1 and once
 * with it set to 0. The device works on the slave path while the test plays the module on the
 * master side through pty.Read and pty.Write. Several tests add threads so that send, receive,
 * WaitChar, purge and Close meet each other while they are running. System failures come back as
 * SERIAL_ERR_SYSTEM plus the errno value. Elapsed times are held below kPrompt, far under the
 * kForeverMs timeouts, so an operation that only ended by timing out fails the check.
 */
#include "SerialDevice.h"

#include "PseudoTerminal.h"
#include "SerialTestUtil.h"
#include "support/ThreadBlocked.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Far beyond any expected duration, far below a read timeout the tests use as "forever".
constexpr milliseconds kPrompt{4000};
// Read and write timeouts set to this value count as unlimited; reaching it would take five times
// kPrompt.
constexpr DWORD kForeverMs = 20000;
// The code a receive gets when it is cancelled, by a purge abort or by Close. It follows the same
// base-plus-errno scheme as the EIO and EINVAL checks below.
constexpr UINT kCanceled = SERIAL_ERR_SYSTEM + ECANCELED;

milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

BOOL WaitChar(CSerialDevice& device, char ch, WORD timeoutMs) {
    // Packs the character, then the timeout low byte first: for 10000 ms (0x2710) that is 'X',
    // 0x10, 0x27.
    auto args = Args(static_cast<BYTE>(ch), static_cast<BYTE>(timeoutMs & 0xFF),
                     static_cast<BYTE>(timeoutMs >> 8));
    return device.CallFunction(FN_SERIAL_WAIT_CHAR, args.data());
}

BOOL Purge(CSerialDevice& device, BYTE flags) {
    auto args = Args(flags);
    return device.CallFunction(FN_SERIAL_PURGE, args.data());
}

struct ReceiveResult {
    BOOL ok = FALSE;
    UINT error = CErrorHandler::NO_ERROR_CODE;
    std::vector<BYTE> bytes;
    milliseconds elapsed{0};
};

ReceiveResult ReceiveBytes(CSerialDevice& device, DWORD count) {
    ReceiveResult result;
    std::vector<BYTE> buffer(count + 1, 0xEE);
    DWORD received = 0xDEAD;
    const Clock::time_point start = Clock::now();
    result.ok = device.Receive(buffer.data(), count, &received);
    result.elapsed = Since(start);
    // The error is read only on failure, because GetError consumes the code; a successful result
    // keeps NO_ERROR_CODE.
    if (!result.ok) {
        result.error = device.GetError();
    }
    // received starts at a value that cannot be a real count. If Receive leaves it unwritten, or
    // reports more than was asked for, nothing is copied and bytes stays empty.
    if (received <= count) {
        result.bytes.assign(buffer.begin(), buffer.begin() + received);
    }
    return result;
}

// Starts ReceiveBytes on a thread of its own and returns once that thread waits inside the
// receive, so that what the test does next meets a receive that is running.
std::future<ReceiveResult> ReceiveWaiting(CSerialDevice& device, DWORD count) {
    // The receiving thread publishes its own id through this promise, so the caller can ask
    // whether exactly that thread is blocked.
    std::promise<pid_t> started;
    std::future<pid_t> thread = started.get_future();
    auto receiving =
        std::async(std::launch::async, [&device, count, started = std::move(started)]() mutable {
            started.set_value(testutil::CurrentThreadId());
            return ReceiveBytes(device, count);
        });
    EXPECT_TRUE(testutil::WaitUntilBlocked(thread.get()));
    // A wait of zero tells whether the receive has already returned; in that case what the test
    // does next would not meet a running receive.
    EXPECT_EQ(receiving.wait_for(milliseconds(0)), std::future_status::timeout)
        << "the receive ended by itself";
    return receiving;
}

// The device under test on a fresh pseudo-terminal; the parameter is "Use Overlapped".
class SerialDeviceTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsValid());
        device.EnumParam(&params);
        // Use Overlapped is set before any Open, so every test opens the port in the mode of its
        // instance.
        params.SetParam("Use Overlapped", GetParam());
    }

    bool Overlapped() const { return GetParam() != 0; }

    void Open() {
        ASSERT_TRUE(device.Open(pty.SlavePath(), &params)) << device.GetError();
        ASSERT_TRUE(device.IsDeviceOpen());
    }

    PseudoTerminal pty;
    CParamList params;
    CSerialDevice device;
};

// The values 1 and 0 become the suffixes Overlapped and Blocking in the test names.
INSTANTIATE_TEST_SUITE_P(BothModes, SerialDeviceTest, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& mode) {
                             return mode.param != 0 ? "Overlapped" : "Blocking";
                         });

TEST_P(SerialDeviceTest, SendsAndReceivesFrames) {
    Open();
    const std::vector<BYTE> frame = {0xA5, 0x5A, 0x6B, 0x05, 0x50, 0x00, 0x00,
                                     0x00, 0x00, 0x11, 0x22, 0x33, 0x30, 0x1F};
    ASSERT_TRUE(device.Send(frame.data(), static_cast<DWORD>(frame.size())));
    EXPECT_EQ(pty.Read(frame.size()), frame);

    // Read the way the frame reader does: the four header bytes, then the rest.
    ASSERT_TRUE(pty.Write(frame));
    // The device is already open here. The test relies on it reading this timeout from the list at
    // receive time, so the receives of 4 and then 10 bytes wait until all 14 written bytes have
    // come in.
    params.SetParam("RD Timeout Constant", kForeverMs);
    const ReceiveResult head = ReceiveBytes(device, 4);
    ASSERT_TRUE(head.ok) << head.error;
    const ReceiveResult rest = ReceiveBytes(device, 10);
    ASSERT_TRUE(rest.ok) << rest.error;
    std::vector<BYTE> all = head.bytes;
    all.insert(all.end(), rest.bytes.begin(), rest.bytes.end());
    EXPECT_EQ(all, frame);

    // received starts at 7 to show that a zero-length receive sets it to 0; sending and receiving
    // zero bytes both succeed.
    DWORD received = 7;
    BYTE none = 0;
    EXPECT_TRUE(device.Receive(&none, 0, &received));
    EXPECT_EQ(received, 0u);
    EXPECT_TRUE(device.Send(&none, 0));
}

struct TimeoutCase {
    const char* name;
    DWORD interval;
    DWORD multiplier;
    DWORD constant;
    std::string arriving; // written by the module before the read
    DWORD count;
    milliseconds atLeast;
    bool endsByInterval; // a quiet line ends the read with 303 in both modes
};

TEST_P(SerialDeviceTest, ReceiveTimeoutKeepsTheBytesThatArrived) {
    // The lower bounds follow the settings with 10 ms of slack: a 100 ms constant, a 500 ms
    // constant, 150 ms per requested byte times 4 bytes for 600 ms, no bound when every value is
    // 0, and 200 ms of quiet after the two bytes.
    const TimeoutCase cases[] = {
        {"defaults, silent line", 0, 0, 100, "", 4, milliseconds(90), false},
        {"constant, 3 of 4 bytes", 0, 0, 500, "abc", 4, milliseconds(490), false},
        {"multiplier per byte", 0, 150, 0, "a", 4, milliseconds(590), false},
        {"no time at all", 0, 0, 0, "", 4, milliseconds(0), false},
        {"gap after bytes", 200, 0, kForeverMs, "ab", 4, milliseconds(190), true},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        params.SetParam("RD Timeout Interval", c.interval);
        params.SetParam("RD Timeout Multiplier", c.multiplier);
        params.SetParam("RD Timeout Constant", c.constant);
        // The port is opened again for each case and closed at its end, so each case opens with
        // its own timeout settings.
        Open();
        if (!c.arriving.empty()) {
            ASSERT_TRUE(pty.Write(c.arriving));
        }
        const ReceiveResult r = ReceiveBytes(device, c.count);
        EXPECT_FALSE(r.ok);
        // Bytes that arrived before the timeout are still handed back, even though Receive fails.
        EXPECT_EQ(r.bytes, Bytes(c.arriving));
        EXPECT_GE(r.elapsed, c.atLeast);
        EXPECT_LT(r.elapsed, kPrompt);
        // Overlapped mode reports a plain timeout as SERIAL_ERR_TIMEOUT and blocking mode as
        // SERIAL_ERR_COUNT; a gap between bytes that runs out gives SERIAL_ERR_COUNT in both
        // modes.
        const bool timeoutCode = Overlapped() && !c.endsByInterval;
        EXPECT_EQ(r.error, timeoutCode ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
        EXPECT_TRUE(device.Close());
    }
}

TEST_P(SerialDeviceTest, SendTimesOutWhenTheLineTakesNothing) {
    params.SetParam("WR Timeout Constant", DWORD{100});
    Open();
    // Nobody reads the master side, so the terminal's buffers fill up.
    const std::vector<BYTE> big(4 * 1024 * 1024, 0x55);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(device.Send(big.data(), static_cast<DWORD>(big.size())));
    EXPECT_LT(Since(start), kPrompt);
    // The same split as on receive: a timeout code in overlapped mode and a count mismatch in
    // blocking mode.
    EXPECT_EQ(device.GetError(), Overlapped() ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
}

TEST_P(SerialDeviceTest, VanishedPortFailsAtOnce) {
    params.SetParam("RD Timeout Constant", kForeverMs);
    params.SetParam("WR Timeout Constant", kForeverMs);
    Open();

    // A read already waiting when the port goes away ends too.
    auto waiting = ReceiveWaiting(device, 4);
    // Closing the master side makes the port vanish under the open device while the receive waits.
    pty.CloseMaster();
    const ReceiveResult r = waiting.get();
    EXPECT_FALSE(r.ok);
    // The read that was already waiting may end with any system error; the calls after it each get
    // EIO.
    EXPECT_GT(r.error, SERIAL_ERR_SYSTEM);
    EXPECT_LT(r.elapsed, kPrompt);

    for (int repeat = 0; repeat < 2; ++repeat) {
        const ReceiveResult again = ReceiveBytes(device, 4);
        EXPECT_FALSE(again.ok);
        EXPECT_EQ(again.error, SERIAL_ERR_SYSTEM + EIO);
        EXPECT_LT(again.elapsed, kPrompt);
    }
    const BYTE byte = 0x42;
    EXPECT_FALSE(device.Send(&byte, 1));
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + EIO);
    const Clock::time_point start = Clock::now();
    // A 60 s wait on a port that has vanished fails at once with EIO instead of running to its
    // timeout.
    EXPECT_FALSE(WaitChar(device, 'x', 60000));
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + EIO);
    EXPECT_LT(Since(start), kPrompt);
    // Close still succeeds on a port that has gone away.
    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.IsDeviceOpen());
}

TEST_P(SerialDeviceTest, SendRunsWhileReceiveWaits) {
    params.SetParam("RD Timeout Constant", kForeverMs);
    params.SetParam("WR Timeout Constant", kForeverMs);
    Open();
    // 3000 bytes go each way in different patterns, so data read back cannot be mistaken for data
    // sent.
    constexpr DWORD kCount = 3000;
    std::vector<BYTE> toDevice(kCount);
    std::vector<BYTE> fromDevice(kCount);
    for (DWORD i = 0; i < kCount; ++i) {
        toDevice[i] = static_cast<BYTE>(i * 7);
        fromDevice[i] = static_cast<BYTE>(i * 13 + 1);
    }
    std::atomic<bool> receiveDone{false};
    auto receiving = std::async(std::launch::async, [&] {
        ReceiveResult r = ReceiveBytes(device, kCount);
        receiveDone = true;
        return r;
    });
    // The read cannot end before the module writes, so the send must not wait for it.
    ASSERT_TRUE(device.Send(fromDevice.data(), kCount)) << device.GetError();
    // The receive is still waiting at this point, which shows the send completed while it ran and
    // not after it ended.
    EXPECT_FALSE(receiveDone.load());
    EXPECT_EQ(pty.Read(kCount), fromDevice);
    ASSERT_TRUE(pty.Write(toDevice));
    const ReceiveResult r = receiving.get();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytes, toDevice);
}

TEST_P(SerialDeviceTest, SimultaneousTrafficBothWays) {
    params.SetParam("RD Timeout Constant", kForeverMs);
    params.SetParam("WR Timeout Constant", kForeverMs);
    Open();
    // Fifty chunks of 16 bytes, 800 in all, go out through Send while the receiver reads 16 at a
    // time. The echo thread reads all 800 bytes first and only then writes them back.
    constexpr size_t kChunks = 50;
    const std::vector<BYTE> chunk = Bytes("0123456789abcdef");
    auto receiving = std::async(std::launch::async, [&] {
        std::vector<BYTE> all;
        for (size_t i = 0; i < kChunks; ++i) {
            ReceiveResult r = ReceiveBytes(device, static_cast<DWORD>(chunk.size()));
            // The first failed receive ends the loop, so any failure shows up as a short total in
            // the size check below.
            if (!r.ok) {
                break;
            }
            all.insert(all.end(), r.bytes.begin(), r.bytes.end());
        }
        return all;
    });
    auto sending = std::async(std::launch::async, [&] {
        for (size_t i = 0; i < kChunks; ++i) {
            if (!device.Send(chunk.data(), static_cast<DWORD>(chunk.size()))) {
                return false;
            }
        }
        return true;
    });
    auto echoing = std::async(std::launch::async, [&] {
        std::vector<BYTE> got = pty.Read(chunk.size() * kChunks);
        pty.Write(got); // the module echoes what it hears
        return got.size();
    });
    EXPECT_TRUE(sending.get());
    EXPECT_EQ(echoing.get(), chunk.size() * kChunks);
    const std::vector<BYTE> all = receiving.get();
    ASSERT_EQ(all.size(), chunk.size() * kChunks);
    for (size_t i = 0; i < all.size(); ++i) {
        // Each byte must match its place in the repeated chunk, which catches reordered, lost or
        // doubled bytes.
        ASSERT_EQ(all[i], chunk[i % chunk.size()]) << "byte " << i;
    }
}

TEST_P(SerialDeviceTest, WaitCharFindsTheCharacterAndLosesNoBytes) {
    Open();
    auto writer = std::async(std::launch::async, [&] {
        // The delay lets WaitChar start waiting before the characters arrive.
        std::this_thread::sleep_for(milliseconds(50));
        return pty.Write("abcXdef");
    });
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(WaitChar(device, 'X', 10000)) << device.GetError();
    EXPECT_LT(Since(start), kPrompt);
    EXPECT_TRUE(writer.get());

    params.SetParam("RD Timeout Constant", kForeverMs);
    // WaitChar took nothing from the input: all seven bytes, the matched X among them, are still
    // there to read.
    const ReceiveResult r = ReceiveBytes(device, 7);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytes, Bytes("abcXdef"));
}

TEST_P(SerialDeviceTest, WaitCharTimesOutAndKeepsWhatArrived) {
    Open();
    ASSERT_TRUE(pty.Write("abc"));
    const Clock::time_point start = Clock::now();
    // A 150 ms timeout must run at least 140 ms and leave the three bytes that did not match
    // unread.
    EXPECT_FALSE(WaitChar(device, 'Z', 150));
    EXPECT_GE(Since(start), milliseconds(140));
    EXPECT_LT(Since(start), kPrompt);
    EXPECT_EQ(device.GetError(), SERIAL_ERR_TIMEOUT);

    const ReceiveResult r = ReceiveBytes(device, 3);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytes, Bytes("abc"));
}

TEST_P(SerialDeviceTest, WaitCharSeesWhatARunningReceiveReads) {
    params.SetParam("RD Timeout Constant", kForeverMs);
    Open();
    constexpr DWORD kCount = 2000;
    std::atomic<bool> receiveDone{false};
    auto receiving = std::async(std::launch::async, [&] {
        ReceiveResult r = ReceiveBytes(device, kCount);
        receiveDone = true;
        return r;
    });
    // The module repeats the character until the wait notices it.
    std::atomic<bool> waitDone{false};
    auto writer = std::async(std::launch::async, [&] {
        DWORD written = 0;
        // Writes one C every 10 ms, at most 1000 in all, until the wait has seen one; the running
        // receive may take each C before WaitChar looks, so the writing repeats.
        while (!waitDone && written < kCount / 2) {
            pty.Write("C");
            ++written;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return written;
    });
    const BOOL seen = WaitChar(device, 'C', 15000);
    waitDone = true;
    const DWORD written = writer.get();
    EXPECT_TRUE(seen) << device.GetError();
    // The receive needs 2000 bytes and fewer have been written so far, so it must still be
    // running.
    EXPECT_FALSE(receiveDone.load());

    // Tops the total up to exactly 2000; if 30 were written, 1970 more follow, and the receive
    // gets every C and ends.
    ASSERT_TRUE(pty.Write(std::string(kCount - written, 'C')));
    const ReceiveResult r = receiving.get();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytes, std::vector<BYTE>(kCount, 'C'));
}

TEST_P(SerialDeviceTest, PurgeClearsInputAndRejectsUnknownFlags) {
    Open();
    ASSERT_TRUE(pty.Write("junkM"));
    ASSERT_TRUE(WaitChar(device, 'M', 10000)) << device.GetError();
    EXPECT_TRUE(Purge(device, SERIAL_PURGE_CLEAR_INPUT | SERIAL_PURGE_CLEAR_OUTPUT));
    // 0x10 is outside the flags the purge accepts, so it is refused with EINVAL.
    EXPECT_FALSE(Purge(device, 0x10));
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + EINVAL);
    // Aborting when nothing runs leaves the next operations alone.
    EXPECT_TRUE(Purge(device, 0x0F));

    // Nothing of junkM is left: the next two bytes read are exactly OK, and sending still works
    // after the abort flags.
    ASSERT_TRUE(pty.Write("OK"));
    params.SetParam("RD Timeout Constant", kForeverMs);
    const ReceiveResult r = ReceiveBytes(device, 2);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bytes, Bytes("OK"));
    const BYTE byte = 1;
    EXPECT_TRUE(device.Send(&byte, 1));
}

TEST_P(SerialDeviceTest, PurgeAbortEndsARunningReceive) {
    params.SetParam("RD Timeout Constant", kForeverMs);
    Open();
    std::atomic<bool> done{false};
    auto receiving = std::async(std::launch::async, [&] {
        ReceiveResult r = ReceiveBytes(device, 4);
        done = true;
        return r;
    });
    // Repeated, since an abort only reaches a read that has already started.
    const Clock::time_point start = Clock::now();
    // Each pass sends another abort until the receive ends or kForeverMs has passed, so the loop
    // cannot outlast the receive's own timeout.
    while (!done && Since(start) < milliseconds(kForeverMs)) {
        EXPECT_TRUE(Purge(device, SERIAL_PURGE_ABORT_READ));
        std::this_thread::sleep_for(milliseconds(20));
    }
    const ReceiveResult r = receiving.get();
    EXPECT_FALSE(r.ok);
    // The aborted receive ends with the cancel code, well before its timeout.
    EXPECT_EQ(r.error, kCanceled);
    EXPECT_LT(r.elapsed, kPrompt);
}

TEST_P(SerialDeviceTest, CloseEndsARunningReceive) {
    params.SetParam("RD Timeout Constant", kForeverMs);
    Open();
    // ReceiveWaiting returns only once the receive is blocked, so Close meets a read that is
    // running.
    auto receiving = ReceiveWaiting(device, 4);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(device.Close());
    EXPECT_LT(Since(start), kPrompt);
    const ReceiveResult r = receiving.get();
    EXPECT_FALSE(r.ok);
    // Not EBADF: that is what a receive gets that only starts after the Close.
    EXPECT_EQ(r.error, kCanceled);
}

TEST_P(SerialDeviceTest, DtrOnAPortWithoutModemLinesReportsTheSystemError) {
    Open();
    // Turning DTR on and turning it off both fail, each with a system error that has a readable
    // text.
    for (BYTE on : {BYTE{1}, BYTE{0}}) {
        auto args = Args(on);
        EXPECT_FALSE(device.CallFunction(FN_SERIAL_SET_DTR, args.data()));
        const UINT code = device.GetError();
        EXPECT_GT(code, SERIAL_ERR_SYSTEM);
        std::string text;
        device.FormatErrorMsg(code, text);
        EXPECT_NE(text, "Unknown error number");
    }
}

TEST_P(SerialDeviceTest, OpenIsExclusiveUntilClosed) {
    Open();
    {
        CSerialDevice second;
        // While the first device holds the port, a second device is refused with EBUSY and stays
        // closed.
        EXPECT_FALSE(second.Open(pty.SlavePath(), &params));
        EXPECT_EQ(second.GetError(), SERIAL_ERR_SYSTEM + EBUSY);
        EXPECT_FALSE(second.IsDeviceOpen());
    }
    // Opening again closes first instead of locking itself out.
    EXPECT_TRUE(device.Open(pty.SlavePath(), &params)) << device.GetError();
    {
        // Once the first device is closed, another object can open the same port even without
        // parameters. Leaving this scope destroys that object and frees the port for the Open at
        // the end.
        auto scoped = std::make_unique<CSerialDevice>();
        EXPECT_TRUE(device.Close());
        EXPECT_TRUE(scoped->Open(pty.SlavePath(), nullptr)) << scoped->GetError();
    } // the destructor closes
    Open();
}

// A pseudo-terminal keeps only part of the hardware flags (no data-bit size or parity
// enable); the mapping of those is checked on the settings builder itself.
TEST_P(SerialDeviceTest, LineSettingsReachThePort) {
    struct LineCase {
        DWORD baud;
        BYTE stopBit;
        BYTE parity;
        BYTE flow;
    };
    const LineCase cases[] = {
        {9600, 0, 0, 0},   {14400, 2, 1, 1},  {56000, 1, 2, 2},
        {115200, 0, 3, 0}, {128000, 2, 4, 0}, {256000, 0, 0, 1},
    };
    // A second descriptor, opened before the device locks the port, shows the settings.
    const int observer = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // The observer is opened non-blocking and without becoming the controlling terminal, and it
    // stays open through every case.
    ASSERT_GE(observer, 0);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " baud");
        params.SetParam("Baud Rate", c.baud);
        params.SetParam("Stop Bit", c.stopBit);
        params.SetParam("Parity", c.parity);
        params.SetParam("Flow Control", c.flow);
        Open();
        termios tio{};
        ASSERT_EQ(tcgetattr(observer, &tio), 0);
        // Any stop-bit value other than 0 sets CSTOPB. Only flow 1 sets CRTSCTS, so flow 2 leaves
        // it clear. Any parity other than 0 turns on input parity checking.
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBit != 0);
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.flow == 1);
        EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.parity != 0);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode";
        EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "raw mode";
        // Every rate in the cases, including 14400, 128000 and 256000, must read back on the
        // observer exactly as it was set.
        EXPECT_EQ(ReadLineSpeed(observer), c.baud);
        EXPECT_TRUE(device.Close());
    }
    close(observer);
}

TEST_P(SerialDeviceTest, OutOfRangeSettingsFailAndLeaveThePortFree) {
    struct BadValue {
        const char* name;
        BYTE value;
    };
    // Data Bits 9 and 4 fall outside the allowed 5 to 8, Stop Bit 3 outside 0 to 2 and Parity 5
    // outside 0 to 4. Each case gets a fresh default list with only that one value wrong.
    for (const BadValue& bad : {BadValue{"Data Bits", 9}, BadValue{"Data Bits", 4},
                                BadValue{"Stop Bit", 3}, BadValue{"Parity", 5}}) {
        SCOPED_TRACE(bad.name);
        CParamList wrong;
        device.EnumParam(&wrong);
        wrong.SetParam(bad.name, bad.value);
        EXPECT_FALSE(device.Open(pty.SlavePath(), &wrong));
        EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + EINVAL);
        EXPECT_FALSE(device.IsDeviceOpen());
    }
    // A baud rate of 0 fails in the same way.
    params.SetParam("Baud Rate", DWORD{0});
    EXPECT_FALSE(device.Open(pty.SlavePath(), &params));
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + EINVAL);
    params.SetParam("Baud Rate", DWORD{9600});
    // Opening with valid settings then succeeds, which shows that none of the failed opens left
    // the port held.
    Open();
}

} // namespace
