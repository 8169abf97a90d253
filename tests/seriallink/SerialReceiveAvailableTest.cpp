// CSerialDevice::ReceiveAvailable on a pseudo-terminal: the frame reader's read-ahead; also
// through the "Serial" back end that chooses the device by the port name.
#include "SerialDevice.h"

#include "PortNameDevice.h"

#include "PseudoTerminal.h"
#include "SerialTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr DWORD kForeverMs = 20000;

std::vector<BYTE> Counting(std::size_t count, BYTE first) {
    std::vector<BYTE> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>(first + i);
    return bytes;
}

// Parameters: overlapped mode (1) or not, and the device itself or behind the port-name
// back end.
class SerialReceiveAvailableTest : public testing::TestWithParam<std::tuple<int, bool>> {
protected:
    int Overlapped() const { return std::get<0>(GetParam()); }

    void SetUp() override {
        ASSERT_TRUE(pty.IsValid());
        if (std::get<1>(GetParam()))
            device = std::make_unique<CPortNameDevice>();
        else
            device = std::make_unique<CSerialDevice>();
        device->EnumParam(&params);
        params.SetParam("Use Overlapped", Overlapped());
    }

    void Open(DWORD readConstant) {
        params.SetParam("RD Timeout Constant", readConstant);
        ASSERT_TRUE(device->Open(pty.SlavePath(), &params)) << device->GetError();
    }

    // Calls ReceiveAvailable(minimum, capacity) until `total` bytes came; each call must
    // succeed and stay within its capacity.
    std::vector<BYTE> Collect(std::size_t total, DWORD minimum, DWORD capacity) {
        std::vector<BYTE> all;
        std::vector<BYTE> buffer(capacity + 1, 0xEE);
        while (all.size() < total) {
            DWORD received = 0;
            const BOOL ok = device->ReceiveAvailable(buffer.data(), minimum, capacity, &received);
            EXPECT_TRUE(ok) << device->GetError();
            EXPECT_GE(received, minimum);
            EXPECT_LE(received, capacity);
            EXPECT_EQ(buffer[capacity], 0xEE) << "wrote past the capacity";
            if (!ok || received == 0)
                break;
            all.insert(all.end(), buffer.begin(), buffer.begin() + received);
        }
        return all;
    }

    PseudoTerminal pty;
    CParamList params;
    std::unique_ptr<CDeviceBase> device;
};

INSTANTIATE_TEST_SUITE_P(BothModes, SerialReceiveAvailableTest,
                         testing::Combine(testing::Values(1, 0), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& param) {
                             return std::string(std::get<0>(param.param) != 0 ? "Overlapped"
                                                                             : "Blocking") +
                                    (std::get<1>(param.param) ? "ByPortName" : "");
                         });

TEST_P(SerialReceiveAvailableTest, TakesWhatHasArrivedBeyondTheMinimum) {
    Open(kForeverMs);
    const std::vector<BYTE> burst = Counting(42, 1);
    ASSERT_TRUE(pty.Write(burst));
    // Waiting for all of it first: then nothing else is there to take.
    EXPECT_EQ(Collect(42, 42, 4096), burst);

    const std::vector<BYTE> more = Counting(300, 50);
    ASSERT_TRUE(pty.Write(more));
    EXPECT_EQ(Collect(300, 4, 4096), more) << "in order, none lost";
}

// The point of reading ahead: bytes that are already there cost one call, not one each.
TEST_P(SerialReceiveAvailableTest, ABurstAlreadyThereComesInOneCall) {
    Open(kForeverMs);
    const std::vector<BYTE> burst = Counting(100, 0);
    ASSERT_TRUE(pty.Write(burst));
    std::vector<BYTE> buffer(4096);
    DWORD received = 0;
    // The first byte waits for the burst; then the rest of it has had time to arrive.
    ASSERT_TRUE(device->Receive(buffer.data(), 1, &received)) << device->GetError();
    std::this_thread::sleep_for(milliseconds(200));
    ASSERT_TRUE(device->ReceiveAvailable(buffer.data(), 1, 4096, &received)) << device->GetError();
    EXPECT_EQ(received, 99u);
    EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + received),
              std::vector<BYTE>(burst.begin() + 1, burst.end()));
}

TEST_P(SerialReceiveAvailableTest, NeverMoreThanTheCapacityAndTheRestLater) {
    Open(kForeverMs);
    const std::vector<BYTE> burst = Counting(100, 0);
    ASSERT_TRUE(pty.Write(burst));
    EXPECT_EQ(Collect(100, 1, 8), burst);
}

TEST_P(SerialReceiveAvailableTest, SilentLineTimesOutLikeReceive) {
    Open(100);
    BYTE buffer[64];
    DWORD received = 7;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(device->ReceiveAvailable(buffer, 4, sizeof buffer, &received));
    EXPECT_GE(Clock::now() - start, milliseconds(90));
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(device->GetError(), Overlapped() != 0 ? SERIAL_ERR_TIMEOUT : SERIAL_ERR_COUNT);
}

TEST_P(SerialReceiveAvailableTest, CapacityBelowTheMinimumIsRefused) {
    Open(100);
    ASSERT_TRUE(pty.Write(Counting(8, 0)));
    BYTE buffer[8];
    DWORD received = 7;
    EXPECT_FALSE(device->ReceiveAvailable(buffer, 8, 4, &received));
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(device->GetError(), SERIAL_ERR_SYSTEM + EINVAL);
    EXPECT_EQ(Collect(8, 8, 8), Counting(8, 0)) << "the bytes are still there";
}

TEST_P(SerialReceiveAvailableTest, BytesTheCharacterWaitTookComeFirst) {
    Open(kForeverMs);
    ASSERT_TRUE(pty.Write(Bytes("abc!def")));
    auto args = Args('!', 0xE8, 0x03); // one second
    ASSERT_TRUE(device->CallFunction(FN_SERIAL_WAIT_CHAR, args.data())) << device->GetError();
    ASSERT_TRUE(pty.Write(Bytes("gh")));
    EXPECT_EQ(Collect(9, 9, 4096), Bytes("abc!defgh"));
}

} // namespace
