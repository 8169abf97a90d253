/*
 * Tests how the monitor's serial link opens a port, receives telegrams, closes, and reports
 * failures through the message service. Most tests wrap a recording fake device in a real link
 * object. The fake notes the port string and parameters that Open was given, and can be told to
 * fail Open or Close. The message texts are checked word for word. Two tests at the end use the
 * real serial device instead: one opens a port path that does not exist, and one opens a pseudo
 * terminal and receives a frame written into it.
 */
#include "monitor/MonitorLink.h"
#include "messagebox/testing/ScriptedMessageService.h"

#include "FakeDevice.h"
#include "support/PseudoTerminal.h"

#include "SerialDevice.h"
#include "linkwell/ParamList.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Records what Open was given; fails the open (with m_openError) or the close on request.
class CRecordingDevice : public CFakeDevice {
public:
    // A system error number offset by SERIAL_ERR_SYSTEM, so that the serial device's
    // FormatErrorMsg turns it into the errno text, here "Device or resource busy".
    static constexpr UINT ERR_BUSY = SERIAL_ERR_SYSTEM + EBUSY;

    // Port and parameters are recorded before the failure check, so a test can inspect what the
    // monitor link passed even when the open is refused. A null parameter list leaves both values
    // empty rather than reading through it.
    BOOL Open(const std::string& port, CParamList* params) override {
        m_openedPort = port;
        m_readTimeout =
            params ? std::optional(params->GetDWORD("RD Timeout Constant")) : std::nullopt;
        m_baud = params ? std::optional(params->GetDWORD("Baud Rate")) : std::nullopt;
        if (m_failOpen) {
            SetError(m_openError);
            return FALSE;
        }
        return CFakeDevice::Open(port, params);
    }
    // The base device is closed in both cases, so a requested failure only changes the result, not
    // whether the device ends up closed.
    BOOL Close() override {
        CFakeDevice::Close();
        return m_failClose ? FALSE : TRUE;
    }
    // Seeds the defaults 9600 and 100. The open test expects 115200 and 1500, which shows the
    // monitor link overwrites both values before calling Open.
    BOOL EnumParam(CParamList* params) override {
        params->AddParam("Baud Rate", DWORD{9600});
        params->AddParam("RD Timeout Constant", DWORD{100});
        return TRUE;
    }
    // The serial port's texts, so that an injected system error reads as it would there.
    BOOL FormatErrorMsg(UINT code, std::string& text) override {
        // A fresh serial device is built on every call only to borrow its texts, so nothing of it
        // is opened.
        CSerialDevice serial;
        return serial.FormatErrorMsg(code, text);
    }

    std::string m_openedPort;
    std::optional<DWORD> m_readTimeout;
    std::optional<DWORD> m_baud;
    bool m_failOpen = false;
    UINT m_openError = ERR_BUSY;
    bool m_failClose = false;
};

// PostMessage is called from the link's receiving thread while the test reads Count, so both sides
// take the same lock.
class CCountingTarget : public CNotifyTarget {
public:
    void PostMessage(UINT message, WPARAM, LPARAM) override {
        std::lock_guard lock(m_lock);
        m_messages.push_back(message);
    }
    std::size_t Count() {
        std::lock_guard lock(m_lock);
        return m_messages.size();
    }

private:
    std::mutex m_lock;
    std::vector<UINT> m_messages;
};

constexpr CMonitorLink::SNotifyMessages kMessages{0x8004, 0x8003};

class MonitorLinkTest : public testing::Test {
protected:
    // Ownership of the device moves into the link, and the raw pointer lets tests steer the fake
    // while the link lives. Members are destroyed in reverse order, so monitorLink goes before the
    // link and message service it refers to.
    MonitorLinkTest() : settings("/nonexistent/Corvane.ini", "/tmp") {
        auto owned = std::make_unique<CRecordingDevice>();
        device = owned.get();
        link.AttachDevice(std::move(owned));
    }

    CSettingsStore settings;
    CLinkwell link;
    CRecordingDevice* device = nullptr;
    CScriptedMessageService messages;
    CCountingTarget target;
    CMonitorLink monitorLink{link, settings, messages};
};

TEST(MonitorLinkBaudRate, ComesFromTheTableAndFallsBackTo9600) {
    EXPECT_EQ(CMonitorLink::BaudRate(0), 110u);
    EXPECT_EQ(CMonitorLink::BaudRate(6), 9600u);
    // Index 12 is the value the open test stores, and it yields the 115200 expected there.
    EXPECT_EQ(CMonitorLink::BaudRate(12), 115200u);
    EXPECT_EQ(CMonitorLink::BaudRate(14), 256000u);
    // A damaged settings file must not read beyond the table.
    EXPECT_EQ(CMonitorLink::BaudRate(15), 9600u);
    EXPECT_EQ(CMonitorLink::BaudRate(-1), 9600u);
}

TEST_F(MonitorLinkTest, OpensTheBarePortWithTheMonitorsTimeoutAndBaudRate) {
    settings.m_iUsedSerialBaudRateIndex = 12;
    // Everything from the first " - " on is a description, so both the device and Port() see only
    // the path before it.
    ASSERT_TRUE(monitorLink.Open("/dev/serial/by-id/usb-FTDI-if00 - FT4ABC12A - Transceiver",
                                 &target, kMessages));
    EXPECT_EQ(device->m_openedPort, "/dev/serial/by-id/usb-FTDI-if00");
    EXPECT_EQ(monitorLink.Port(), "/dev/serial/by-id/usb-FTDI-if00");
    EXPECT_EQ(device->m_readTimeout, 1500u);
    EXPECT_EQ(device->m_baud, 115200u);
    EXPECT_TRUE(monitorLink.IsOpen());
    EXPECT_TRUE(link.IsReceiveingThreadRunning());
    // A successful open shows no message at all.
    EXPECT_TRUE(messages.Messages().empty());

    EXPECT_TRUE(monitorLink.Close());
    EXPECT_FALSE(monitorLink.IsOpen());
    EXPECT_FALSE(link.IsReceiveingThreadRunning());
    EXPECT_FALSE(link.IsDeviceOpen());
}

TEST_F(MonitorLinkTest, AFailedOpenShowsTheLibraryTextAndStaysClosed) {
    device->m_failOpen = true;
    EXPECT_FALSE(monitorLink.Open("fake0", &target, kMessages));
    ASSERT_EQ(messages.Messages().size(), 1u);
    const SMessage& shown = messages.Messages()[0].message;
    EXPECT_EQ(shown.caption, "CRITICAL ERROR MODUL SERIAL");
    // The library text comes first, then a blank line, then the port. Without the dialout hint the
    // text ends there.
    EXPECT_EQ(shown.text, "Device or resource busy\n\nPort: fake0");
    EXPECT_EQ(shown.icon, EMessageIcon::Warning);
    EXPECT_FALSE(monitorLink.IsOpen());
    EXPECT_FALSE(link.IsReceiveingThreadRunning());
}

// Tests may run as root, whom no file mode keeps from opening a port: the refusal is injected.
TEST_F(MonitorLinkTest, APortRefusedForLackOfRightsNamesTheDialoutGroup) {
    device->m_failOpen = true;
    // Only this errno, offset by SERIAL_ERR_SYSTEM, makes the monitor link append the dialout
    // hint.
    device->m_openError = SERIAL_ERR_SYSTEM + EACCES;
    EXPECT_FALSE(monitorLink.Open("/dev/ttyUSB0 - FT4ABC12A - Transceiver", &target, kMessages));
    ASSERT_EQ(messages.Messages().size(), 1u);
    const SMessage& shown = messages.Messages()[0].message;
    EXPECT_EQ(shown.caption, "CRITICAL ERROR MODUL SERIAL");
    EXPECT_EQ(shown.text, std::string("Permission denied\n\nPort: /dev/ttyUSB0\n\n") +
                              CMonitorLink::TEXT_DIALOUT_HINT);
    EXPECT_EQ(shown.icon, EMessageIcon::Warning);
    EXPECT_FALSE(monitorLink.IsOpen());
}

struct OpenFailureCase {
    const char* libraryText;
    const char* port;
    UINT error;
    // Marks where the real hint constant is spliced in, so the table can hold plain string
    // literals.
    const char* expected; // "{hint}" stands for the dialout hint
};

class MonitorLinkOpenFailureText : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(MonitorLinkOpenFailureText, PutsTheLibraryTextFirstThenThePort) {
    const OpenFailureCase& c = GetParam();
    std::string expected = c.expected;
    if (const auto hint = expected.find("{hint}"); hint != std::string::npos)
        expected.replace(hint, 6, CMonitorLink::TEXT_DIALOUT_HINT);
    EXPECT_EQ(CMonitorLink::OpenFailureText(c.libraryText, c.port, c.error), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MonitorLinkOpenFailureText,
    testing::Values(OpenFailureCase{"Permission denied", "/dev/ttyACM0", SERIAL_ERR_SYSTEM + EACCES,
                                    "Permission denied\n\nPort: /dev/ttyACM0\n\n{hint}"},
                    OpenFailureCase{"Selected port not found", "/dev/ttyUSB7",
                                    SERIAL_ERR_SYSTEM + ENOENT,
                                    "Selected port not found\n\nPort: /dev/ttyUSB7"},
                    OpenFailureCase{"Device or resource busy", "/dev/ttyS0",
                                    SERIAL_ERR_SYSTEM + EBUSY,
                                    "Device or resource busy\n\nPort: /dev/ttyS0"},
                    // The USB module's errors are numbered below 400: no serial port rights there.
                    OpenFailureCase{"Opening the device failed", "FT4ABC12A", 216,
                                    "Opening the device failed\n\nPort: FT4ABC12A"},
                    OpenFailureCase{"Permission denied", "FT4ABC12A", EACCES,
                                    "Permission denied\n\nPort: FT4ABC12A"},
                    OpenFailureCase{"Selected port not found", "", SERIAL_ERR_SYSTEM + ENOENT,
                                    "Selected port not found\n\nPort: (none)"}));

// Two frames are fed to the fake device, and the telegram ids are expected back in feed order.
TEST_F(MonitorLinkTest, ReceivedTelegramsAreNotifiedAndTakenInOrder) {
    ASSERT_TRUE(monitorLink.Open("fake0", &target, kMessages));
    device->Feed(RadioFrame(0x07, 0x01020304, 0x00001111, 0x00));
    device->Feed(RadioFrame(0x07, 0x05060708, 0x00002222, 0x00));

    TelegramStructure::BasicTelegram telegram;
    std::vector<DWORD> ids;
    UINT count = 0;
    // Polls at most 500 times at 10 ms, roughly five seconds, until both telegrams are taken. The
    // sleep happens only when nothing was ready.
    for (int tries = 0; tries < 500 && ids.size() < 2; ++tries) {
        if (monitorLink.TakeTelegram(telegram, count))
            ids.push_back(telegram.m_id);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ids, (std::vector<DWORD>{0x1111, 0x2222}));
    // At least one notification per telegram is required, and more are allowed.
    EXPECT_GE(target.Count(), 2u);
    EXPECT_FALSE(monitorLink.TakeTelegram(telegram, count));
    // Once the queue is empty, a failed take leaves count at 0.
    EXPECT_EQ(count, 0u);
}

// Even when the device reports a failed close, the link afterwards counts as closed. The failure
// is shown with the Error icon, not the Warning icon used for open failures.
TEST_F(MonitorLinkTest, AFailedCloseIsReportedAndTheLinkCountsAsClosed) {
    ASSERT_TRUE(monitorLink.Open("fake0", &target, kMessages));
    device->m_failClose = true;
    EXPECT_FALSE(monitorLink.Close());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message.caption, "FATAL ERROR LINKWELL");
    EXPECT_EQ(messages.Messages()[0].message.text, "FATAL ERROR: Couldn't close port!");
    EXPECT_EQ(messages.Messages()[0].message.icon, EMessageIcon::Error);
    EXPECT_FALSE(monitorLink.IsOpen());
}

// With nothing opened, Close fails, and the first reported step is stopping the receiving thread.
TEST_F(MonitorLinkTest, ClosingWhatIsNotRunningReportsTheStop) {
    EXPECT_FALSE(monitorLink.Close());
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages()[0].message.text, "FATAL ERROR: Couldn't stop receiving thread!");
}

// Uses the real serial device. A path that does not exist yields the ENOENT text and no dialout
// hint.
TEST(MonitorLinkSerial, AMissingDeviceGivesTheSerialPortsMessage) {
    CSettingsStore settings("/nonexistent/Corvane.ini", "/tmp");
    CLinkwell link;
    ASSERT_TRUE(link.InitDevice("Serial"));
    CScriptedMessageService messages;
    CMonitorLink monitorLink(link, settings, messages);
    CCountingTarget target;
    EXPECT_FALSE(monitorLink.Open("/dev/corvane-no-such-port", &target, kMessages));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message.caption, "CRITICAL ERROR MODUL SERIAL");
    EXPECT_EQ(messages.Messages()[0].message.text,
              "Selected port not found\n\nPort: /dev/corvane-no-such-port");
    EXPECT_FALSE(link.IsDeviceOpen());
}

TEST(MonitorLinkSerial, OpensAPseudoTerminalAndReceivesFromIt) {
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    CSettingsStore settings("/nonexistent/Corvane.ini", "/tmp");
    CLinkwell link;
    ASSERT_TRUE(link.InitDevice("Serial"));
    CScriptedMessageService messages;
    CMonitorLink monitorLink(link, settings, messages);
    CCountingTarget target;
    // If the open fails, the shown message text is streamed into the assertion so the cause
    // appears in the test output.
    ASSERT_TRUE(monitorLink.Open(pty.SlavePath(), &target, kMessages))
        << (messages.Messages().empty() ? "" : messages.Messages()[0].message.text);
    ASSERT_TRUE(pty.Write(RadioFrame(0x05, 0x30000000, 0x0012AB34, 0x30)));

    TelegramStructure::BasicTelegram telegram;
    UINT count = 0;
    bool taken = false;
    // The real port is slower than the fake one, so the test allows up to 1000 tries at 10 ms
    // each.
    for (int tries = 0; tries < 1000 && !taken; ++tries) {
        taken = monitorLink.TakeTelegram(telegram, count);
        if (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(telegram.m_id, 0x0012AB34u);
    EXPECT_EQ(telegram.m_errorCode, 600u);
    EXPECT_TRUE(monitorLink.Close());
}

} // namespace
