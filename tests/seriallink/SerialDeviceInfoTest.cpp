/*
 * Exercises a serial device with no usable port: opening missing paths and paths that are not
 * terminals, refusing work while closed, the supported function ids, the fixed error texts, the
 * default parameter list and port enumeration. GetError hands back the last code once and then
 * reports NO_ERROR_CODE. FormatErrorMsg turns a code into text. Each test builds its own device,
 * so nothing carries over from one test to the next.
 */
#include "SerialDevice.h"

#include "SerialTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

TEST(SerialDevice, MissingPortIsReportedAsNotFound) {
    CSerialDevice device;
    CParamList params;
    device.EnumParam(&params);
    // The full default parameter list is passed, so only the missing path can cause the failure;
    // the name is still kept in m_portName.
    EXPECT_FALSE(device.Open("/dev/corvane-no-such-port", &params));
    EXPECT_EQ(device.m_portName, "/dev/corvane-no-such-port");
    EXPECT_FALSE(device.IsDeviceOpen());
    const UINT code = device.GetError();
    EXPECT_EQ(code, 402u);
    // With no new failure in between, a second GetError gives NO_ERROR_CODE. This is what lets
    // later tests read a fresh code after each call.
    EXPECT_EQ(device.GetError(), CErrorHandler::NO_ERROR_CODE) << "reading consumes the code";
    std::string text;
    EXPECT_TRUE(device.FormatErrorMsg(code, text));
    EXPECT_EQ(text, "Selected port not found");
}

// A path that exists but is no terminal (a regular file, /dev/null) is not a serial port,
// rather than the system's "Inappropriate ioctl for device".
TEST(SerialDevice, PathThatIsNoTerminalIsNotASerialPort) {
    // mkstemp replaces the six X characters in place with a unique suffix, so pattern then holds
    // the path of an existing regular file.
    char pattern[] = "/tmp/corvane-not-a-port-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Only the path is needed, so the descriptor is closed at once; the file stays until the
    // unlink at the end.
    close(fd);
    for (const std::string& path : {std::string(pattern), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        CSerialDevice device;
        CParamList params;
        device.EnumParam(&params);
        // Both paths exist, so the failure has to come from the terminal check and not from a
        // missing file: the code is SERIAL_ERR_NOT_A_PORT, not the not-found code.
        EXPECT_FALSE(device.Open(path, &params));
        EXPECT_FALSE(device.IsDeviceOpen());
        const UINT code = device.GetError();
        EXPECT_EQ(code, SERIAL_ERR_NOT_A_PORT);
        std::string text;
        device.FormatErrorMsg(code, text);
        EXPECT_EQ(text, "Not a serial port (no terminal device)");
    }
    unlink(pattern);
}

TEST(SerialDevice, ClosedDeviceRefusesWork) {
    CSerialDevice device;
    EXPECT_FALSE(device.IsDeviceOpen());
    // Closing a device that was never opened succeeds, and closing it a second time succeeds too.
    EXPECT_TRUE(device.Close());
    EXPECT_TRUE(device.Close());
    BYTE buffer[4] = {};
    // received starts at 9, so the check below shows that a refused Receive writes 0 instead of
    // leaving the old value.
    DWORD received = 9;
    EXPECT_FALSE(device.Receive(buffer, 4, &received));
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(device.GetError(), kBadDescriptor);
    EXPECT_FALSE(device.Send(buffer, 4));
    EXPECT_EQ(device.GetError(), kBadDescriptor);
    // On a closed device each of the three functions is refused with the same code that Receive
    // and Send get.
    for (DWORD id : {FN_SERIAL_WAIT_CHAR, FN_SERIAL_SET_DTR, FN_SERIAL_PURGE}) {
        auto args = Args(0);
        EXPECT_FALSE(device.CallFunction(id, args.data()));
        EXPECT_EQ(device.GetError(), kBadDescriptor);
    }
}

TEST(SerialDevice, SupportsFunctions201To203) {
    CSerialDevice device;
    for (DWORD id : {201u, 202u, 203u}) {
        EXPECT_TRUE(device.IsFuncSupported(id)) << id;
    }
    // Ids just outside 201 to 203, plus 0 and 301, are unsupported, and CallFunction fails for
    // each of them.
    for (DWORD id : {0u, 200u, 204u, 301u}) {
        EXPECT_FALSE(device.IsFuncSupported(id)) << id;
        auto args = Args(0);
        EXPECT_FALSE(device.CallFunction(id, args.data())) << id;
    }
    EXPECT_EQ(FN_SERIAL_WAIT_CHAR, 201u);
    EXPECT_EQ(FN_SERIAL_SET_DTR, 202u);
    EXPECT_EQ(FN_SERIAL_PURGE, 203u);
}

TEST(SerialDevice, ErrorTexts) {
    // Codes with no text of their own fall back to Unknown error number. These include 300, 307,
    // 400, 4000 and NO_ERROR_CODE itself. FormatErrorMsg still returns true and overwrites the old
    // text.
    const std::pair<UINT, const char*> cases[] = {
        {301, "Error by creating overlapped events"},
        {302, "There was a timeout during operation"},
        {303, "Number of received/sending bytes doesn't match"},
        {304, "Error while waiting for finishing function WaitComEvent"},
        {402, "Selected port not found"},
        {405, "Input/output error"},
        {416, "Device or resource busy"},
        {300, "Unknown error number"},
        {305, "Not a serial port (no terminal device)"},
        {306, "Invalid port name"},
        {307, "Unknown error number"},
        {400, "Unknown error number"},
        {4000, "Unknown error number"},
        {CErrorHandler::NO_ERROR_CODE, "Unknown error number"},
    };
    CSerialDevice device;
    for (const auto& [code, expected] : cases) {
        std::string text = "old";
        EXPECT_TRUE(device.FormatErrorMsg(code, text));
        EXPECT_EQ(text, expected) << code;
    }
}

TEST(SerialDevice, EnumParamGivesTheParametersWithDefaults) {
    struct Expected {
        const char* name;
        DWORD type;
        DWORD value;
        std::vector<DWORD> allowed;
        std::vector<std::string> texts;
        const char* description;
    };
    // Fifteen empty texts, one for each allowed baud rate: a list of allowed values gets one text
    // entry per value, even where no value has a name.
    const std::vector<std::string> noTexts15(15);
    const Expected expected[] = {
        {"Baud Rate",
         CParam::TYPE_DWORD,
         9600,
         {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000,
          256000},
         noTexts15,
         ""},
        {"Data Bits", CParam::TYPE_BYTE, 8, {5, 6, 7, 8}, {"", "", "", ""}, ""},
        {"Stop Bit",
         CParam::TYPE_BYTE,
         0,
         {0, 1, 2},
         {"1 Stopbit", "1.5 Stopbits", "2 Stopbits"},
         ""},
        {"Parity",
         CParam::TYPE_BYTE,
         0,
         {0, 1, 2, 3, 4},
         {"No Parity", "Odd Parity", "Even Parity", "Mark Parity", "Space Parity"},
         ""},
        {"Use Overlapped",
         CParam::TYPE_INT,
         1,
         {},
         {},
         "Using overlapped structure for nonblocking operation"},
        {"Flow Control",
         CParam::TYPE_BYTE,
         0,
         {0, 1, 2},
         {"No flow control", "Flow control through CTS", "Flow control through DSR"},
         ""},
        {"RD Timeout Interval",
         CParam::TYPE_DWORD,
         0,
         {},
         {},
         "Read Timeout Maximum time between read chars."},
        {"RD Timeout Multiplier",
         CParam::TYPE_DWORD,
         0,
         {},
         {},
         "Read Timeout Multiplier of characters"},
        {"RD Timeout Constant",
         CParam::TYPE_DWORD,
         100,
         {},
         {},
         "Read Timeout Constant in milliseconds"},
        {"WR Timeout Multiplier",
         CParam::TYPE_DWORD,
         0,
         {},
         {},
         "Write Timeout Multiplier of characters"},
        {"WR Timeout Constant",
         CParam::TYPE_DWORD,
         100,
         {},
         {},
         "Write Timeout Constant in milliseconds"},
    };
    CSerialDevice device;
    CParamList params;
    // A parameter already in the list shows that EnumParam appends its eleven entries after
    // existing ones instead of clearing the list.
    params.AddParam("Earlier", 5);
    EXPECT_TRUE(device.EnumParam(&params));
    ASSERT_EQ(params.GetCount(), 1 + static_cast<int>(std::size(expected)));
    EXPECT_EQ(params.GetAt(0)->GetName(), "Earlier") << "parameters are appended";
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const CParam* p = params.GetAt(static_cast<int>(i) + 1);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(p->GetName(), e.name);
        EXPECT_EQ(p->GetType(), e.type);
        // Every default is compared through dwordValue whatever its declared type, so the BYTE and
        // INT defaults are expected to read back there as the same number.
        EXPECT_EQ(p->GetValue().dwordValue, e.value);
        EXPECT_EQ(p->GetAllowedValues(), e.allowed);
        EXPECT_EQ(p->GetAllowedTexts(), e.texts);
        EXPECT_EQ(p->GetDescription(), e.description);
    }
    EXPECT_EQ(params.GetDWORD("Baud Rate"), 9600u);
    EXPECT_EQ(params.GetBYTE("Data Bits"), 8);
}

TEST(SerialDevice, EnumPortsAppendsDevicePaths) {
    CSerialDevice device;
    // The pre-filled entry stays first. Any ports found follow it, each a path that starts with
    // /dev/. A machine with no ports adds nothing, and that still passes.
    CStringArray ports = {"kept"};
    EXPECT_TRUE(device.EnumPorts(ports));
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.front(), "kept");
    for (size_t i = 1; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].rfind("/dev/", 0), 0u) << ports[i];
    }
}

} // namespace
