/*
 * Tests the CLinkwell facade. With no device, every call returns FALSE and GetError gives
 * 0xFFFFFFFF. A device is either attached with AttachDevice or chosen by name with InitDevice, and
 * Open, CallFunction and the receiving thread then pass through to it. The receive tests feed raw
 * bytes into a CFakeDevice, wait until the RecordingTarget has the posted message, stop the thread
 * and only then read telegrams from the buffer. The last tests pick the serial back end by name
 * and check how its error code reaches the facade.
 */
#include "linkwell/Linkwell.h"
#include "FakeDevice.h"
#include "support/RecordingTarget.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

using namespace TelegramStructure;

namespace {

// Records the argument block the facade builds.
class ArgsDevice : public CFakeDevice {
public:
    // Only CallFunction is overridden, so Open and the other calls keep the fake's behavior. It
    // copies exactly 32 bytes, the whole argument block the test inspects below.
    BOOL CallFunction(DWORD id, void* args) override {
        lastId = id;
        std::copy_n(static_cast<BYTE*>(args), 32, lastArgs);
        return TRUE;
    }
    DWORD lastId = 0;
    BYTE lastArgs[32] = {};
};

TEST(Linkwell, WithoutDeviceEverythingFails) {
    CLinkwell link;
    CParamList params;
    // The array starts with one entry, so the test can show that a failing EnumPorts without a
    // device leaves it untouched.
    CStringArray ports{"kept"};
    BasicTelegram t;
    std::string text;
    EXPECT_EQ(link.EnumParam(&params), FALSE);
    EXPECT_EQ(link.EnumPorts(ports), FALSE);
    EXPECT_EQ(ports.size(), 1u);
    EXPECT_EQ(link.Open("x", &params), FALSE);
    EXPECT_EQ(link.Close(), FALSE);
    EXPECT_EQ(link.IsDeviceOpen(), FALSE);
    EXPECT_EQ(link.SendTelegram(&t), FALSE);
    EXPECT_EQ(link.StartReceivingTelegrams(nullptr, 1, 1, 2), FALSE);
    EXPECT_EQ(link.GetTelegramFromBuffer(&t, nullptr), FALSE);
    EXPECT_EQ(link.CallFunction(202, 1, 0, 0, 0), FALSE);
    EXPECT_EQ(link.FormatErrorMsg(402, text), FALSE);
    // After all these failed calls GetError still gives 0xFFFFFFFF, so failing for want of a
    // device stores no code.
    EXPECT_EQ(link.GetError(), 0xFFFFFFFFu);
}

TEST(Linkwell, DeviceNamesAndUnknownName) {
    CLinkwell link;
    CStringArray names{"old"};
    EXPECT_EQ(link.EnumDevices(names), TRUE);
    // EnumDevices replaces the old content rather than appending to it, and lists the back ends in
    // this order.
    EXPECT_EQ(names, (CStringArray{"DLP2232", "Serial"}));

    ASSERT_EQ(link.AttachDevice(std::make_unique<CFakeDevice>()), TRUE);
    // An unknown name fails and also discards the fake attached just before, which is why the Open
    // below finds no device.
    EXPECT_EQ(link.InitDevice("Parallel"), FALSE);
    EXPECT_EQ(link.Open("fake0", nullptr), FALSE) << "an unknown name leaves no device";
}

TEST(Linkwell, ForwardsToDeviceAndReceiver) {
    CLinkwell link;
    auto device = std::make_unique<ArgsDevice>();
    ArgsDevice* raw = device.get();
    ASSERT_EQ(link.AttachDevice(std::move(device)), TRUE);
    CParamList params;
    ASSERT_EQ(link.EnumParam(&params), TRUE);
    ASSERT_EQ(link.Open("fake0", &params), TRUE);
    EXPECT_EQ(link.IsDeviceOpen(), TRUE);

    // The four values land in bytes 0 to 3 of a 32-byte block, and the loop below checks that the
    // other 28 bytes are zero.
    EXPECT_EQ(link.CallFunction(202, 1, 2, 3, 4), TRUE);
    EXPECT_EQ(raw->lastId, 202u);
    EXPECT_EQ(raw->lastArgs[0], 1);
    EXPECT_EQ(raw->lastArgs[3], 4);
    for (int i = 4; i < 32; ++i)
        EXPECT_EQ(raw->lastArgs[i], 0);

    testutil::RecordingTarget target;
    // The arguments are the target, a buffer limit of 10, the message posted for telegrams, and
    // the one posted for errors.
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 10, 0x8004, 0x8003), TRUE);
    raw->Feed({0xA5, 0x5A, 0x0B, 0x05, 0x30, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x30, 0x0C});
    // Waiting for the posted message proves the frame was decoded before the thread is stopped and
    // the buffer is read.
    ASSERT_TRUE(target.waitFor(0x8004, 1));
    EXPECT_EQ(link.IsReceiveingThreadRunning(), TRUE);
    EXPECT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    BasicTelegram t;
    ASSERT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
    EXPECT_EQ(t.m_id, 0x123456u);
    EXPECT_EQ(link.Close(), TRUE);
}

TEST(Linkwell, ReplacingTheDeviceStopsTheRunningThread) {
    CLinkwell link;
    auto device = std::make_unique<CFakeDevice>();
    CFakeDevice* raw = device.get();
    link.AttachDevice(std::move(device));
    link.Open("fake0", nullptr);
    testutil::RecordingTarget target;
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 10, 0x8004, 0x8003), TRUE);
    raw->Feed({0x00});
    // Replacing the device, even with a name that yields no device, must stop the running thread
    // first.
    EXPECT_EQ(link.InitDevice("nothing"), FALSE);
    EXPECT_EQ(link.IsReceiveingThreadRunning(), FALSE);
}

TEST(Linkwell, TheTelegramNoticeChosenBeforeTheStartHoldsForTheThread) {
    CLinkwell link;
    auto device = std::make_unique<CFakeDevice>();
    CFakeDevice* raw = device.get();
    link.AttachDevice(std::move(device));
    // The notice can only be chosen while no thread runs. The refusal at the later call shows the
    // value set here is the one the thread keeps.
    ASSERT_EQ(link.SetTelegramNotice(ETelegramNotice::EachBatch), TRUE);
    ASSERT_EQ(link.Open("fake0", nullptr), TRUE);
    const std::vector<BYTE> frame{0xA5, 0x5A, 0x0B, 0x05, 0x30, 0,    0,
                                  0,    0,    0x12, 0x34, 0x56, 0x30, 0x0C};
    std::vector<BYTE> burst;
    for (int i = 0; i < 3; ++i)
        burst.insert(burst.end(), frame.begin(), frame.end());
    // All three frames are queued before the start, so the thread's first device read brings them
    // in one go.
    raw->Feed(burst);
    testutil::RecordingTarget target;
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 10, 0x8004, 0x8003), TRUE);
    EXPECT_EQ(link.SetTelegramNotice(ETelegramNotice::EachTelegram), FALSE);
    ASSERT_TRUE(target.waitFor(0x8004, 1));
    ASSERT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    // Three telegrams read in one go: one wake-up.
    EXPECT_EQ(target.count(0x8004), 1u);
    UINT count = 0;
    BasicTelegram t;
    ASSERT_EQ(link.GetTelegramFromBuffer(&t, &count), TRUE);
    // The count reports all three buffered telegrams, although only one message was posted for
    // them.
    EXPECT_EQ(count, 3u);
}

TEST(Linkwell, VersionTexts) {
    std::string version, created;
    ASSERT_EQ(CLinkwell::GetVersion(version, created), TRUE);
    EXPECT_EQ(version, "Linkwell 3.12.0.0");
    // The text must be "Created:" followed by a date such as "Jan  5 2025" (three-letter month,
    // day padded with a space) and a time hh:mm:ss.
    EXPECT_TRUE(std::regex_match(created, std::regex(R"(Created:[A-Z][a-z]{2} [ \d]\d \d{4} \d\d:\d\d:\d\d)")))
        << created;
}

} // namespace

namespace {

TEST(LinkwellSerial, ChoosesTheSerialBackEndInAnyCase) {
    // InitDevice matches the back end's name whatever the letter case.
    for (const char* name : {"Serial", "SERIAL", "sErIaL"}) {
        CLinkwell link;
        EXPECT_EQ(link.InitDevice(name), TRUE) << name;
        CParamList params;
        ASSERT_EQ(link.EnumParam(&params), TRUE);
        EXPECT_EQ(params.GetDWORD("Baud Rate"), 9600u);
        EXPECT_EQ(link.IsFuncSupported(202), TRUE);
    }
}

TEST(LinkwellSerial, MissingPortReportsTheDeviceError) {
    CLinkwell link;
    ASSERT_EQ(link.InitDevice("Serial"), TRUE);
    CParamList params;
    link.EnumParam(&params);
    EXPECT_EQ(link.Open("/dev/ttyCorvaneMissing99", &params), FALSE);
    // GetError hands each code out once: the second call returns 0xFFFFFFFF.
    EXPECT_EQ(link.GetError(), 402u);
    EXPECT_EQ(link.GetError(), 0xFFFFFFFFu);
    std::string text;
    EXPECT_EQ(link.FormatErrorMsg(402, text), TRUE);
    EXPECT_EQ(text, "Selected port not found");
    // The start fails because no port is open. The receiver's own error code does not surface
    // through the facade's GetError.
    EXPECT_EQ(link.StartReceivingTelegrams(nullptr, 10, 0x8004, 0x8003), FALSE);
    EXPECT_EQ(link.GetError(), 0xFFFFFFFFu) << "the receiver's own codes stay inside";
}

} // namespace
