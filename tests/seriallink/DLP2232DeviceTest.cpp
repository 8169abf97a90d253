// CDLP2232Device: parameters, error texts, Open, Close and port listing, over the
// simulated FT2232.

#include "DLP2232TestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace dlptest;
using Call = CSimUsbBus::Call;

class DLP2232DeviceTest : public DLP2232Fixture {};

// The fixture fills params through the device's parameter enumeration. The order, the types and
// the defaults checked here are the list's contract.
TEST_F(DLP2232DeviceTest, ParametersWithTypesAndDefaultsInOrder) {
    struct Expected {
        const char* name;
        DWORD type;
        DWORD value;
    };
    const Expected expected[] = {
        {"Clock Divisor", CParam::TYPE_WORD, 5},     {"Latency", CParam::TYPE_BYTE, 1},
        {"Chipselect", CParam::TYPE_INT, 0},         {"CS 4 bytes", CParam::TYPE_INT, 1},
        {"Safety Timeout", CParam::TYPE_DWORD, 300}, {"Queue Timeout", CParam::TYPE_DWORD, 100},
        {"FTDI Timeout", CParam::TYPE_DWORD, 5000},  {"Reset Duration", CParam::TYPE_DWORD, 5},
    };
    ASSERT_EQ(params.GetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const CParam* param = params.GetAt(i);
        EXPECT_EQ(param->GetName(), expected[i].name);
        EXPECT_EQ(param->GetType(), expected[i].type) << expected[i].name;
        EXPECT_EQ(param->GetValue().dwordValue, expected[i].value) << expected[i].name;
    }
    const CParam* chipSelect = params.Find("Chipselect");
    // Chip select is a choice parameter: value 0 is shown as Negative and 1 as Positive.
    EXPECT_EQ(chipSelect->GetAllowedValues(), (std::vector<DWORD>{0, 1}));
    EXPECT_EQ(chipSelect->GetAllowedTexts(), (std::vector<std::string>{"Negative", "Positive"}));
    EXPECT_EQ(params.Find("CS 4 bytes")->GetDescription(), "Set CS after each 4 bytes");
}

TEST_F(DLP2232DeviceTest, ErrorTexts) {
    const char* const texts[] = {"Open device",
                                 "Reset",
                                 "SetBitMode",
                                 "SetLatencyTimer",
                                 "OueueStatus",
                                 "Purge",
                                 "EventNotify",
                                 "Execute command",
                                 "List device",
                                 "Info list",
                                 "No device found",
                                 "GetDeviceInfo",
                                 "Buffer overflow",
                                 "Read failed",
                                 "Timeout",
                                 "Failed to write DLP2232M EEPROM",
                                 "Failed to read DLP2232M EEPROM",
                                 "Failed to reinitialise DLP2232M (FT_CyclePort)"};
    // Codes 216 to 233 map one to one onto the 18 texts above, in order, so texts[code - 216] is
    // the expected text.
    for (UINT code = 216; code <= 233; ++code) {
        std::string text;
        EXPECT_TRUE(device.FormatErrorMsg(code, text));
        EXPECT_EQ(text, texts[code - 216]) << code;
    }
    // Codes outside that range still return TRUE but leave the caller's string as it was.
    for (UINT code : {100u, 215u, 234u, 0xFFFFFFFFu}) {
        std::string text = "unchanged";
        EXPECT_TRUE(device.FormatErrorMsg(code, text));
        EXPECT_EQ(text, "unchanged") << code;
    }
}

TEST_F(DLP2232DeviceTest, SupportsFunctions101To106) {
    // Only function IDs 101 to 106 are reported as supported. Calling 107 fails.
    for (DWORD id = 95; id <= 110; ++id) {
        EXPECT_EQ(device.IsFuncSupported(id), id >= 101 && id <= 106 ? TRUE : FALSE) << id;
    }
    EXPECT_FALSE(device.CallFunction(107, nullptr));
    EXPECT_FALSE(device.IsFuncSupported(201));
}

TEST_F(DLP2232DeviceTest, OpenSynchronisesTheEngineAndSetsUpTheLines) {
    ASSERT_TRUE(device.Open(kPort, &params));
    EXPECT_TRUE(device.IsDeviceOpen());
    EXPECT_EQ(device.m_portName, kPort);

    // The bit mode is reset, then the engine mode chosen; latency and both timeouts set.
    std::vector<std::vector<DWORD>> setup;
    // Only the setup calls are kept, in the order the simulated bus saw them.
    for (const CSimUsbBus::CallRecord& record : bus->Calls()) {
        if (record.call == Call::SetBitMode || record.call == Call::SetLatencyTimer ||
            record.call == Call::SetTimeouts) {
            setup.push_back({static_cast<DWORD>(record.call), record.arg1, record.arg2});
        }
    }
    // The latency of 1 and both 5000 ms timeouts come from the default Latency and FTDI Timeout
    // parameters. The bit mode is reset to 0 before mode 2 is set.
    const std::vector<std::vector<DWORD>> expectedSetup{
        {static_cast<DWORD>(Call::SetLatencyTimer), 1, 0},
        {static_cast<DWORD>(Call::SetTimeouts), 5000, 5000},
        {static_cast<DWORD>(Call::SetBitMode), 0, 0},
        {static_cast<DWORD>(Call::SetBitMode), 0, 2},
    };
    EXPECT_EQ(setup, expectedSetup);

    // Two invalid commands to synchronise, then lines, divisor, chip select, loop-back off.
    EXPECT_EQ(chip->WrittenBytes(), Join({{0xAA, 0xAB},
                                          Low(0x20, 0x7B),
                                          High(0x00, 0x04),
                                          {0x86, 0x05, 0x00},
                                          kDeselect,
                                          {0x85}}));
    // A queue of zero shows that Open read back everything the engine answered to 0xAA and 0xAB.
    EXPECT_EQ(chip->QueueStatus(), 0u) << "the engine's answer to the invalid commands is read";
    EXPECT_EQ(chip->BitMode(), 2);
    // The low byte ends at 0x28, which is 0x20 plus 0x08. The default negative chip select leaves
    // that bit high while the chip is deselected.
    EXPECT_EQ(chip->LowValue(), 0x28);
    EXPECT_EQ(chip->LowDirection(), 0x7B);
    EXPECT_EQ(chip->HighValue(), 0x00);
    EXPECT_EQ(chip->HighDirection(), 0x04);
    EXPECT_EQ(chip->ClockDivisor(), 5);
    EXPECT_FALSE(chip->LoopbackEnabled());
    EXPECT_EQ(chip->LatencyTimer(), 1);
    EXPECT_EQ(chip->ReadTimeout(), 5000u);
}

TEST_F(DLP2232DeviceTest, OpenTakesTheParameterValues) {
    params.SetParam("Chipselect", 1);
    // The divisor 0x0102 goes out low byte first, so the command written is 0x86, 0x02, 0x01.
    params.SetParam("Clock Divisor", WORD{0x0102});
    params.SetParam("Latency", BYTE{16});
    // A single FTDI Timeout value sets both the read and the write timeout.
    params.SetParam("FTDI Timeout", DWORD{700});
    ASSERT_TRUE(device.Open(kPort, &params));
    // Positive chip select: inactive is low.
    EXPECT_EQ(chip->WrittenBytes(), Join({{0xAA, 0xAB},
                                          Low(0x20, 0x7B),
                                          High(0x00, 0x04),
                                          {0x86, 0x02, 0x01},
                                          Low(0x20, 0x7B),
                                          {0x85}}));
    EXPECT_EQ(chip->LatencyTimer(), 16);
    EXPECT_EQ(chip->ReadTimeout(), 700u);
    EXPECT_EQ(chip->WriteTimeout(), 700u);
}

TEST_F(DLP2232DeviceTest, OpenWithoutParameterListUsesTheDefaults) {
    // A null parameter list falls back to the defaults: divisor 5 and latency 1.
    ASSERT_TRUE(device.Open(kPort, nullptr));
    EXPECT_EQ(chip->ClockDivisor(), 5);
    EXPECT_EQ(chip->LatencyTimer(), 1);
}

TEST_F(DLP2232DeviceTest, OpenGivesUpWaitingForTheSynchronisationAnswerAfterOneSecond) {
    chip->SetReadDelay(5000); // the engine's answer comes far too late
    const DWORD start = clock->GetTickCount();
    EXPECT_TRUE(device.Open(kPort, &params)) << "a silent engine does not fail the open";
    // On the virtual clock, Open waits exactly 1000 ms for the answer and then carries on.
    EXPECT_EQ(clock->GetTickCount() - start, 1000u);
}

// A call to make fail, the port to open, and the code Open must leave behind.
struct OpenFailure {
    const char* name;
    Call failingCall; // ListDevices stands for "no fault": Open never lists
    const char* port;
    UINT error;
};

class DLP2232OpenFailureTest : public DLP2232Fixture,
                               public testing::WithParamInterface<OpenFailure> {};

// Each fault makes Open return FALSE with its code and leaves no open handle. A plain Open
// succeeding afterwards shows that the channel was released.
TEST_P(DLP2232OpenFailureTest, FailsWithItsCodeAndReleasesTheChannel) {
    const OpenFailure& failure = GetParam();
    bus->SetFailing(failure.failingCall, true);
    EXPECT_FALSE(device.Open(failure.port, &params));
    EXPECT_EQ(device.GetError(), failure.error);
    EXPECT_FALSE(device.IsDeviceOpen());
    EXPECT_EQ(bus->OpenHandleCount(), 0u) << "a failed open leaves no handle behind";

    // Nothing stays claimed: once the fault is gone the channel opens.
    bus->SetFailing(failure.failingCall, false);
    EXPECT_TRUE(device.Open(kPort, &params));
}

// Both ListDevices rows inject no real fault, because Open never lists devices. A serial not on
// the bus, or one ending in B, fails with 216. The QueueStatus and Timeouts failures make Open
// fail while leaving NO_ERROR_CODE stored.
INSTANTIATE_TEST_SUITE_P(
    Faults, DLP2232OpenFailureTest,
    testing::Values(OpenFailure{"UnknownSerial", Call::ListDevices, "FT000000A", 216},
                    OpenFailure{"ChannelB", Call::ListDevices, "FT5X1QB", 216},
                    OpenFailure{"OpenRefused", Call::OpenEx, kPort, 216},
                    OpenFailure{"QueueStatus", Call::GetQueueStatus, kPort,
                                CErrorHandler::NO_ERROR_CODE},
                    OpenFailure{"Latency", Call::SetLatencyTimer, kPort, 219},
                    OpenFailure{"Timeouts", Call::SetTimeouts, kPort, CErrorHandler::NO_ERROR_CODE},
                    OpenFailure{"BitMode", Call::SetBitMode, kPort, 218},
                    OpenFailure{"Write", Call::Write, kPort, 223}),
    [](const testing::TestParamInfo<OpenFailure>& p) { return p.param.name; });

TEST_F(DLP2232DeviceTest, CloseLeavesTheLinesSafeAndReleasesTheChannel) {
    OpenDevice();
    EXPECT_TRUE(device.Close());
    // On Close, the last writes put the low byte at value 0x40 with direction 0x60 and the high
    // byte at value 0 with direction 0.
    EXPECT_EQ(chip->WrittenBytes(), Join({Low(0x40, 0x60), High(0x00, 0x00)}));
    EXPECT_FALSE(device.IsDeviceOpen());
    EXPECT_EQ(bus->OpenHandleCount(), 0u);
    EXPECT_EQ(CountCalls(Call::CyclePort), 0u);

    bus->ClearCalls();
    // Closing a device that is already closed returns TRUE and makes no bus call.
    EXPECT_TRUE(device.Close()) << "closing a closed device is fine";
    EXPECT_TRUE(bus->Calls().empty());
}

TEST_F(DLP2232DeviceTest, CloseReEnumeratesWhenTheLinesCannotBeSet) {
    OpenDevice();
    bus->SetFailing(Call::Write, true);
    // If the final line writes fail, Close still returns TRUE. It cycles the port once, releases
    // the handle and stores 223 for the write failure.
    EXPECT_TRUE(device.Close());
    EXPECT_EQ(chip->CycleCount(), 1);
    EXPECT_EQ(bus->OpenHandleCount(), 0u);
    EXPECT_EQ(device.GetError(), 223u);

    // The comma expression clears the write fault before reopening, all inside one assertion.
    ASSERT_TRUE((bus->SetFailing(Call::Write, false), device.Open(kPort, &params)));
    bus->SetFailing(Call::Write, true);
    bus->SetFailing(Call::CyclePort, true);
    EXPECT_TRUE(device.Close());
    // When cycling the port fails too, Close still returns TRUE and the stored code becomes 233.
    EXPECT_EQ(device.GetError(), 233u);
}

TEST_F(DLP2232DeviceTest, CloseFailureKeepsTheHandle) {
    OpenDevice();
    bus->SetFailing(Call::Close, true);
    // If the bus refuses to close, Close returns FALSE and the device stays open, so a later Close
    // can retry.
    EXPECT_FALSE(device.Close());
    EXPECT_TRUE(device.IsDeviceOpen());
    bus->SetFailing(Call::Close, false);
    EXPECT_TRUE(device.Close());
    EXPECT_FALSE(device.IsDeviceOpen());
}

TEST_F(DLP2232DeviceTest, EnumPortsKeepsChannelAOfFt2232ChipsOnly) {
    bus->AddFt2232("FTAB12");
    d2xx::DeviceInfoNode otherChip; // a single-channel chip whose serial ends in A
    otherChip.Type = d2xx::DEVICE_232R;
    otherChip.ID = 0x04036001;
    std::snprintf(otherChip.SerialNumber, sizeof(otherChip.SerialNumber), "A9K3LQ2A");
    bus->AddListedDevice(otherChip);
    d2xx::DeviceInfoNode fastChip; // the high-speed dual chip shares the USB id
    fastChip.Type = d2xx::DEVICE_2232H;
    fastChip.ID = d2xx::USB_ID_FT2232;
    std::snprintf(fastChip.SerialNumber, sizeof(fastChip.SerialNumber), "FT9Z77A");
    bus->AddListedDevice(fastChip);

    // The stale COM1 entry must disappear, because EnumPorts empties the list before filling it.
    CStringArray ports{"COM1"};
    EXPECT_TRUE(device.EnumPorts(ports));
    // Each FT2232 appears once, as its serial with A appended. The 232R is left out even though
    // its serial ends in A. The 2232H is left out even though it shares the USB ID.
    EXPECT_EQ(ports, (CStringArray{"FT5X1QA", "FTAB12A"})) << "the list is emptied first";
}

TEST_F(DLP2232DeviceTest, EnumPortsListsAnOpenChannel) {
    OpenDevice();
    CStringArray ports;
    EXPECT_TRUE(device.EnumPorts(ports));
    // A channel this device already holds open is still listed.
    EXPECT_EQ(ports, (CStringArray{"FT5X1QA"}));
}

// Each listing step has its own code. An empty bus gives 226, and in every case the list is
// emptied even though EnumPorts fails.
TEST(DLP2232EnumPortsTest, ReportsEachListingFailure) {
    struct Case {
        Call failing; // Read stands for "no fault": listing never reads
        bool emptyBus;
        UINT error;
    };
    const Case cases[] = {
        {Call::ListDevices, false, 224},
        {Call::CreateDeviceInfoList, false, 225},
        {Call::GetDeviceInfoList, false, 227},
        {Call::Read, true, 226},
    };
    for (const Case& c : cases) {
        // A fresh bus and device for each case keep one case's injected fault from reaching the
        // next.
        auto bus = std::make_shared<CSimUsbBus>();
        if (!c.emptyBus) {
            bus->AddFt2232(kSerial);
        }
        bus->SetFailing(c.failing, true);
        CDLP2232Device device(std::make_unique<CSimD2xxApi>(bus));
        CStringArray ports{"stale"};
        EXPECT_FALSE(device.EnumPorts(ports));
        EXPECT_EQ(device.GetError(), c.error);
        EXPECT_TRUE(ports.empty());
    }
}

// Restores the system's driver for devices made by the default constructor.
class ProviderGuard {
public:
    ProviderGuard() = default;
    ProviderGuard(const ProviderGuard&) = delete;
    ProviderGuard& operator=(const ProviderGuard&) = delete;
    // Resetting the provider to null after the test stops later default-constructed devices from
    // picking up this simulated bus.
    ~ProviderGuard() { CDLP2232Device::SetD2xxProviderForTesting(nullptr); }
};

TEST(DLP2232ProviderTest, DefaultConstructedDevicesUseTheInstalledProvider) {
    ProviderGuard guard;
    auto bus = std::make_shared<CSimUsbBus>();
    auto chip = bus->AddFt2232(kSerial);
    int made = 0;
    // The provider is called once for each default-constructed device; made counts those calls.
    CDLP2232Device::SetD2xxProviderForTesting([bus, &made] {
        ++made;
        return std::make_unique<CSimD2xxApi>(bus);
    });

    CDLP2232Device device;
    CStringArray ports;
    EXPECT_TRUE(device.EnumPorts(ports));
    EXPECT_EQ(ports, (CStringArray{"FT5X1QA"}));
    ASSERT_TRUE(device.Open(kPort, nullptr));
    EXPECT_EQ(chip->BitMode(), 2);

    CDLP2232Device second; // e.g. the port detection's own library object
    // Constructing the second device calls the provider again, so both devices share one bus.
    EXPECT_EQ(made, 2);
    // Both devices share one bus, so the channel is already held by the first device and the
    // second device's Open fails with 216.
    EXPECT_FALSE(second.Open(kPort, nullptr)) << "the channel is taken by the first device";
    EXPECT_EQ(second.GetError(), 216u);
}

} // namespace
