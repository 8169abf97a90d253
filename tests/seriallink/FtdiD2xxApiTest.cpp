// The driver over this machine's USB (libftdi1), on a machine without an FT2232: every
// path must report its error, never crash or hang.

#include "D2xxApi.h"
#include "DLP2232Device.h"
#include "linkwell/ParamList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Every test gets the system driver. The test is skipped when ListDevices succeeds and reports at
// least one device; a ListDevices call that fails does not skip.
class SystemDriverTest : public testing::Test {
protected:
    void SetUp() override {
        api = CD2xxApi::CreateSystemApi();
        DWORD count = 0;
        if (api->ListDevices(&count) == d2xx::STATUS_OK && count > 0) {
            GTEST_SKIP() << "FTDI devices are connected; these tests need a machine without";
        }
    }
    std::unique_ptr<CD2xxApi> api;
};

TEST_F(SystemDriverTest, ListsNothing) {
    // The count starts at 99, so the check proves the call wrote 0 rather than leaving the value
    // alone.
    DWORD count = 99;
    ASSERT_EQ(api->CreateDeviceInfoList(&count), d2xx::STATUS_OK);
    EXPECT_EQ(count, 0u);
    d2xx::DeviceInfoNode node;
    // This offers room for one node; the call must still succeed and report that none were filled.
    count = 1;
    EXPECT_EQ(api->GetDeviceInfoList(&node, &count), d2xx::STATUS_OK);
    EXPECT_EQ(count, 0u);
    // A null count pointer is refused.
    EXPECT_NE(api->ListDevices(nullptr), d2xx::STATUS_OK);
}

TEST_F(SystemDriverTest, OpeningAMissingChannelFails) {
    // The handle starts non-null (its own address), so the next check proves a failed OpenEx
    // writes nullptr back.
    d2xx::Handle handle = &handle;
    EXPECT_NE(api->OpenEx("FT5X1QA", &handle), d2xx::STATUS_OK);
    EXPECT_EQ(handle, nullptr);
    // A null serial and a null out-pointer are each refused on their own.
    EXPECT_NE(api->OpenEx(nullptr, &handle), d2xx::STATUS_OK);
    EXPECT_NE(api->OpenEx("FT5X1QA", nullptr), d2xx::STATUS_OK);
}

TEST_F(SystemDriverTest, CallsWithAnUnknownHandleAreRefused) {
    // The address of a local int is a handle the driver never gave out. Both it and nullptr must
    // be answered with STATUS_INVALID_HANDLE.
    int notAHandle = 0;
    BYTE buffer[8] = {};
    DWORD done = 7;
    d2xx::ProgramData data;
    for (d2xx::Handle handle :
         {static_cast<d2xx::Handle>(nullptr), static_cast<d2xx::Handle>(&notAHandle)}) {
        // Each call is wrapped in a lambda, so one loop checks every method with the current
        // handle. They all share buffer, done and data.
        const std::function<d2xx::Status()> calls[] = {
            [&] { return api->Close(handle); },
            [&] { return api->SetBitMode(handle, 0, 2); },
            [&] { return api->SetLatencyTimer(handle, 1); },
            [&] { return api->SetTimeouts(handle, 100, 100); },
            [&] { return api->GetQueueStatus(handle, &done); },
            [&] { return api->Read(handle, buffer, 8, &done); },
            [&] { return api->Write(handle, buffer, 8, &done); },
            [&] { return api->Purge(handle, 3); },
            [&] { return api->EeRead(handle, &data); },
            [&] { return api->EeProgram(handle, &data); },
            [&] { return api->CyclePort(handle); },
        };
        for (const auto& call : calls) {
            EXPECT_EQ(call(), d2xx::STATUS_INVALID_HANDLE);
        }
    }
}

// The back end on the system driver, as the facade creates it (no test provider is
// installed in this program outside the provider test, which restores the default).
class SystemDeviceTest : public SystemDriverTest {
protected:
    void SetUp() override {
        SystemDriverTest::SetUp();
        // Fills params for the Open calls in the tests below.
        device.EnumParam(&params);
    }
    CDLP2232Device device;
    CParamList params;
};

TEST_F(SystemDeviceTest, EnumPortsReportsNoDevice) {
    // The array starts with a stale entry, so the check below shows a failing EnumPorts empties
    // it.
    CStringArray ports{"stale"};
    EXPECT_FALSE(device.EnumPorts(ports));
    const UINT error = device.GetError();
    // Either code is accepted, and the text must be one of the two messages.
    EXPECT_TRUE(error == 226 || error == 224) << error;
    EXPECT_TRUE(ports.empty());
    std::string text;
    device.FormatErrorMsg(error, text);
    EXPECT_TRUE(text == "No device found" || text == "List device") << text;
}

TEST_F(SystemDeviceTest, OpenReportsOpenDevice) {
    EXPECT_FALSE(device.Open("FT5X1QA", &params));
    EXPECT_EQ(device.GetError(), 216u);
    EXPECT_FALSE(device.IsDeviceOpen());
    // Close on a device that never opened still returns TRUE.
    EXPECT_TRUE(device.Close());
}

TEST_F(SystemDeviceTest, TransfersWithoutAnOpenChannelFail) {
    BYTE buffer[14] = {};
    // received is preset to 5, so the check below proves a failed Receive resets it to 0.
    DWORD received = 5;
    EXPECT_FALSE(device.Send(buffer, 14));
    EXPECT_EQ(device.GetError(), 221u);
    EXPECT_FALSE(device.Receive(buffer, 4, &received));
    EXPECT_EQ(device.GetError(), 223u);
    EXPECT_EQ(received, 0u);
    BYTE args[32] = {1, 10, 0};
    // Calling a device function without an open channel fails with the same code as Receive.
    EXPECT_FALSE(device.CallFunction(FN_DLP_WAIT_LINE, args));
    EXPECT_EQ(device.GetError(), 223u);
}

} // namespace
