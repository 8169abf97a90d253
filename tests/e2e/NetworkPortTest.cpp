// The library against a module behind a serial-to-network server: the module simulator on
// a pseudo-terminal, served on 127.0.0.1 by the simulator's own TCP bridge or by a real
// ser2net, raw or RFC 2217; the facade opens "tcp://..." or "rfc2217://..." through the
// serial back end, as every program does with the port the user typed.

#include "LoopbackPorts.h"
#include "Ser2netServer.h"
#include "SerialDevice.h"
#include "TcpDevice.h"
#include "linkwell/Linkwell.h"
#include "modulesim/ModuleSimulator.h"
#include "modulesim/TcpBridge.h"
#include "support/RecordingTarget.h"
#include "support/ThreadBlocked.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <termios.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace TelegramStructure;
using namespace std::chrono_literals;

namespace {

constexpr UINT kTelegramMsg = 0x8004;
constexpr UINT kErrorMsg = 0x8003;

enum class Server { Bridge, Ser2net };
struct Setup {
    Server server;
    bool rfc2217;
};

std::string SetupName(const testing::TestParamInfo<Setup>& info) {
    return std::string(info.param.server == Server::Bridge ? "Bridge" : "Ser2net") +
           (info.param.rfc2217 ? "Rfc2217" : "Raw");
}

// A radio frame as the module sends it (kind 0) with the given data bytes.
std::vector<BYTE> radioFrame(DWORD data, DWORD id) {
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = ORG_4BS;
    t.m_data = data;
    t.m_id = id;
    t.m_status = 0;
    t.encapsulateTRT();
    std::vector<BYTE> frame(t.m_serialTelegram, t.m_serialTelegram + 14);
    frame[2] = 0x0B;
    frame[13] = static_cast<BYTE>(frame[13] - 0x60);
    return frame;
}

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class NetworkPort : public testing::TestWithParam<Setup> {
protected:
    void SetUp() override {
        modulesim::SimulatorOptions options; // no senders: the test decides every byte
        options.connectSettle = 0ms;
        sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        startServer();
        ASSERT_EQ(link.InitDevice("Serial"), TRUE);
        link.EnumParam(&params);
        params.SetParam("RD Timeout Constant", DWORD{200});
    }

    void startServer() {
        std::string error;
        if (GetParam().server == Server::Bridge) {
            bridge = std::make_unique<modulesim::TcpBridge>(
                sim->portPath(),
                GetParam().rfc2217 ? modulesim::TcpBridge::Protocol::Rfc2217
                                   : modulesim::TcpBridge::Protocol::Raw,
                0);
            ASSERT_TRUE(bridge->start(&error)) << error;
            port = bridge->port();
        } else {
            ser2net = std::make_unique<e2etest::Ser2netServer>();
            ASSERT_TRUE(ser2net->start(sim->portPath(), GetParam().rfc2217, error)) << error;
            port = ser2net->port();
        }
    }

    void stopServer() {
        if (bridge)
            bridge->stop();
        if (ser2net)
            ser2net->stop();
    }

    // Waits until the server is done with the previous connection: the simulator has seen
    // its port closed and the server has no connection left, so that it takes the next one.
    bool serverIdle() const {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!sim->waitForPeerGone(0ms) || testutil::HasServerConnection(port) ||
               (bridge && bridge->clientConnected())) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::string portName() const {
        return std::string(GetParam().rfc2217 ? "rfc2217" : "tcp") +
               "://127.0.0.1:" + std::to_string(port);
    }

    void open() {
        ASSERT_EQ(link.Open(portName(), &params), TRUE) << errorText();
        ASSERT_TRUE(sim->waitForPeer(5s));
    }

    std::string errorText() {
        const UINT code = link.GetError();
        std::string text;
        link.FormatErrorMsg(code, text);
        return std::to_string(code) + " " + text;
    }

    BasicTelegram next() {
        BasicTelegram t;
        EXPECT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
        return t;
    }

    std::unique_ptr<modulesim::ModuleSimulator> sim;
    std::unique_ptr<modulesim::TcpBridge> bridge;
    std::unique_ptr<e2etest::Ser2netServer> ser2net;
    std::uint16_t port = 0;
    CLinkwell link;
    CParamList params;
    testutil::RecordingTarget target;
};

TEST_P(NetworkPort, ReceivesTelegramsAndTheModuleAnswersCommands) {
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    // Data bytes that Telnet must escape (0xFF) or might translate (CR NUL, CR LF).
    ASSERT_TRUE(sim->sendRaw(radioFrame(0xFF0D00FF, 0x00FFFF01)));
    ASSERT_TRUE(sim->sendRaw(radioFrame(0x0D0AFFFF, 0xFF0D0A02)));
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 2));
    BasicTelegram first = next();
    EXPECT_EQ(first.m_errorCode, 600u);
    EXPECT_EQ(first.m_data, 0xFF0D00FFu);
    EXPECT_EQ(first.m_id, 0x00FFFF01u);
    BasicTelegram second = next();
    EXPECT_EQ(second.m_errorCode, 600u);
    EXPECT_EQ(second.m_data, 0x0D0AFFFFu);
    EXPECT_EQ(second.m_id, 0xFF0D0A02u);

    BasicTelegram readBase;
    readBase.encapsulateTCT(0x58, nullptr, 0); // RD_IDBASE
    ASSERT_EQ(link.SendTelegram(&readBase), TRUE) << errorText();
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 3));
    BasicTelegram answer = next();
    EXPECT_EQ(answer.m_errorCode, 600u);
    EXPECT_EQ(answer.m_kind, 4);
    EXPECT_EQ(answer.m_org, 0x98);
    EXPECT_EQ(answer.m_serialTelegram[4], 0xFF);
    EXPECT_EQ(answer.m_serialTelegram[5], 0x80);

    // A frame full of 0xFF from the PC reaches the module unchanged.
    BasicTelegram sent;
    sent.m_length = 11;
    sent.m_org = ORG_4BS;
    sent.m_data = 0xFFFFFFFF;
    sent.m_id = 0xFFFF0DFF;
    sent.encapsulateTRT();
    ASSERT_EQ(link.SendTelegram(&sent), TRUE) << errorText();
    ASSERT_TRUE(sim->waitForFrames(2, 5s));
    EXPECT_EQ(sim->receivedFrames()[1].bytes,
              std::vector<BYTE>(sent.m_serialTelegram, sent.m_serialTelegram + 14));
    EXPECT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
}

TEST_P(NetworkPort, ServerGoingAwayIsALostPortWithoutBusyLoop) {
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    stopServer();
    std::this_thread::sleep_for(300ms);

    const double before = processCpuSeconds();
    std::this_thread::sleep_for(3s);
    EXPECT_LT(processCpuSeconds() - before, 0.25) << "the receiving thread must not spin";

    BasicTelegram readBase;
    readBase.encapsulateTCT(0x58, nullptr, 0);
    EXPECT_EQ(link.SendTelegram(&readBase), FALSE);
    const UINT code = link.GetError();
    EXPECT_EQ(code, SERIAL_ERR_SYSTEM + ECONNRESET);
    std::string text;
    link.FormatErrorMsg(code, text);
    EXPECT_EQ(text, strerrordesc_np(ECONNRESET));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(link.Close(), TRUE);
    EXPECT_EQ(link.IsDeviceOpen(), FALSE);
}

TEST_P(NetworkPort, ReadTimeoutsAreThoseOfTheSerialPort) {
    struct Case {
        BOOL overlapped;
        UINT code;
    };
    for (const Case c : {Case{TRUE, SERIAL_ERR_TIMEOUT}, Case{FALSE, SERIAL_ERR_COUNT}}) {
        SCOPED_TRACE(c.overlapped);
        params.SetParam("Use Overlapped", c.overlapped);
        open();
        ASSERT_TRUE(sim->sendRaw({0xA5, 0x5A, 0x0B}));
        BYTE buffer[14] = {};
        DWORD received = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(link.Receive(buffer, sizeof buffer, &received), FALSE);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(link.GetError(), c.code);
        EXPECT_EQ(received, 3u);
        EXPECT_EQ(buffer[2], 0x0B);
        EXPECT_GE(waited, 190ms);
        EXPECT_LT(waited, 1500ms);
        ASSERT_EQ(link.Close(), TRUE);
        // The server hands the port on once the previous connection is gone.
        ASSERT_TRUE(serverIdle());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, NetworkPort,
                         testing::Values(Setup{Server::Bridge, false}, Setup{Server::Bridge, true},
                                         Setup{Server::Ser2net, false},
                                         Setup{Server::Ser2net, true}),
                         SetupName);

class NetworkPortRfc2217 : public NetworkPort {};

// The rate and the stop bits show in the pseudo-terminal's settings; the Linux pseudo-
// terminal keeps 8 data bits without parity whatever it is told, so the data bits and the
// parity are checked on the wire (below).
TEST_P(NetworkPortRfc2217, LineSettingsReachThePseudoTerminal) {
    struct Case {
        DWORD baud;
        BYTE stopBits;
        speed_t speed;
        bool twoStop;
    };
    const Case cases[] = {
        {57600, 0, B57600, false},
        {19200, 2, B19200, true},
        {115200, 0, B115200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        params.SetParam("Baud Rate", c.baud);
        params.SetParam("Stop Bit", c.stopBits);
        open();
        // Open returns once the baud rate is acknowledged; the rest may follow a moment later.
        const int fd = ::open(sim->portPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        termios tio{};
        const auto end = std::chrono::steady_clock::now() + 3s;
        do {
            ASSERT_EQ(tcgetattr(fd, &tio), 0);
            if (cfgetospeed(&tio) == c.speed && ((tio.c_cflag & CSTOPB) != 0) == c.twoStop)
                break;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        ::close(fd);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStop);

        // DTR and purge go to the server as well; the module keeps talking afterwards.
        EXPECT_EQ(link.IsFuncSupported(FN_SERIAL_SET_DTR), TRUE);
        EXPECT_EQ(link.CallFunction(FN_SERIAL_SET_DTR, 1, 0, 0, 0), TRUE) << errorText();
        EXPECT_EQ(link.CallFunction(FN_SERIAL_PURGE, SERIAL_PURGE_CLEAR_INPUT, 0, 0, 0), TRUE);
        BasicTelegram readBase;
        readBase.encapsulateTCT(0x58, nullptr, 0);
        ASSERT_EQ(link.SendTelegram(&readBase), TRUE) << errorText();
        BasicTelegram answer;
        EXPECT_EQ(link.ReceiveTelegram(&answer), TRUE);
        EXPECT_EQ(answer.m_org, 0x98);
        ASSERT_EQ(link.Close(), TRUE);
        ASSERT_TRUE(serverIdle());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, NetworkPortRfc2217,
                         testing::Values(Setup{Server::Bridge, true}, Setup{Server::Ser2net, true}),
                         SetupName);

// What the parameter list says arrives at the server as the option's commands.
TEST(NetworkPortCommands, ParametersBecomeComPortCommands) {
    using Bytes = std::vector<BYTE>;
    struct Case {
        DWORD baud;
        BYTE dataBits, parity, stopBits, flow;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {9600,
         8,
         0,
         0,
         0,
         {{1, 0x00, 0x00, 0x25, 0x80}, {2, 8}, {3, 1}, {4, 1}, {5, 1}, {5, 9}, {5, 12}}},
        {57600, 7, 2, 2, 1, {{1, 0x00, 0x00, 0xE1, 0x00}, {2, 7}, {3, 3}, {4, 2}, {5, 3}, {5, 9}}},
        {256000,
         5,
         1,
         1,
         2,
         {{1, 0x00, 0x03, 0xE8, 0x00}, {2, 5}, {3, 2}, {4, 3}, {5, 1}, {5, 9}, {5, 12}}},
        {110,
         6,
         4,
         0,
         0,
         {{1, 0x00, 0x00, 0x00, 0x6E}, {2, 6}, {3, 5}, {4, 1}, {5, 1}, {5, 9}, {5, 12}}},
        {115200,
         8,
         3,
         0,
         0,
         {{1, 0x00, 0x01, 0xC2, 0x00}, {2, 8}, {3, 4}, {4, 1}, {5, 1}, {5, 9}, {5, 12}}},
    };
    modulesim::SimulatorOptions options;
    options.connectSettle = 0ms;
    modulesim::ModuleSimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        modulesim::TcpBridge bridge(sim.portPath(), modulesim::TcpBridge::Protocol::Rfc2217, 0);
        ASSERT_TRUE(bridge.start(&error)) << error;
        CLinkwell link;
        ASSERT_EQ(link.InitDevice("Serial"), TRUE);
        CParamList params;
        link.EnumParam(&params);
        params.SetParam("Baud Rate", c.baud);
        params.SetParam("Data Bits", c.dataBits);
        params.SetParam("Parity", c.parity);
        params.SetParam("Stop Bit", c.stopBits);
        params.SetParam("Flow Control", c.flow);
        ASSERT_EQ(link.Open("rfc2217://127.0.0.1:" + std::to_string(bridge.port()), &params), TRUE);
        EXPECT_EQ(bridge.lastBaudRate(), c.baud);
        ASSERT_EQ(link.CallFunction(FN_SERIAL_SET_DTR, 1, 0, 0, 0), TRUE);
        ASSERT_EQ(link.CallFunction(FN_SERIAL_PURGE,
                                    SERIAL_PURGE_CLEAR_INPUT | SERIAL_PURGE_CLEAR_OUTPUT, 0, 0, 0),
                  TRUE);
        ASSERT_EQ(link.CallFunction(FN_SERIAL_PURGE, SERIAL_PURGE_CLEAR_OUTPUT, 0, 0, 0), TRUE);
        std::vector<Bytes> expected = c.expected;
        expected.push_back({5, 8});
        expected.push_back({12, 3});
        expected.push_back({12, 2});
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (bridge.comPortCommands().size() < expected.size() &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(bridge.comPortCommands(), expected);
        link.Close();
    }
}

// Opening fails with the serial device's codes and the system's texts, a malformed name with
// what is wrong with it; nothing stays open.
TEST(NetworkPortErrors, ClearErrorsForBadNamesAndUnreachableServers) {
    const testutil::ClosedTcpPort closed;
    const std::uint16_t closedPort = closed.Port();
    ASSERT_NE(closedPort, 0);
    struct Case {
        std::string port;
        UINT code;
        std::string text; // prefix
    };
    const Case cases[] = {
        {"tcp://127.0.0.1:" + std::to_string(closedPort), SERIAL_ERR_SYSTEM + ECONNREFUSED,
         "Connection refused"},
        {"rfc2217://127.0.0.1:" + std::to_string(closedPort), SERIAL_ERR_SYSTEM + ECONNREFUSED,
         "Connection refused"},
        // A name goes through the resolver (in its helper thread).
        {"tcp://localhost:" + std::to_string(closedPort), SERIAL_ERR_SYSTEM + ECONNREFUSED,
         "Connection refused"},
        {"tcp://no-such-host.invalid:4000", NET_ERR_HOST_NOT_FOUND, "Host not found"},
        // A malformed name says what is wrong with it.
        {"tcp://127.0.0.1", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'tcp://127.0.0.1': no port number"},
        {"tcp://127.0.0.1:0", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'tcp://127.0.0.1:0': the port number must be 1 to 65535"},
        {"tcp://127.0.0.1:65536", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'tcp://127.0.0.1:65536': the port number must be 1 to 65535"},
        {"tcp://127.0.0.1:http", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'tcp://127.0.0.1:http': the port number must be 1 to 65535"},
        {"tcp://::1:4000", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'tcp://::1:4000': an IPv6 address needs brackets"},
        {"tcp://[::1:4000", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'tcp://[::1:4000': ']' and ':PORT' must follow the IPv6 address"},
        {"tcp://:4000", SERIAL_ERR_PORT_NAME, "Invalid port name 'tcp://:4000': no host"},
        {"gopher://127.0.0.1:70", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'gopher://127.0.0.1:70': unknown scheme 'gopher://'"},
        {"foo://bar", SERIAL_ERR_PORT_NAME,
         "Invalid port name 'foo://bar': unknown scheme 'foo://'"},
    };
    CLinkwell link;
    ASSERT_EQ(link.InitDevice("Serial"), TRUE);
    CParamList params;
    link.EnumParam(&params);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(link.Open(c.port, &params), FALSE);
        const UINT code = link.GetError();
        EXPECT_EQ(code, c.code);
        std::string text;
        link.FormatErrorMsg(code, text);
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
        EXPECT_EQ(link.IsDeviceOpen(), FALSE);
    }
}

// A raw server does not speak Telnet: RFC 2217 gives up within the connect time-out with a
// text that says why, and the same name with tcp:// works.
TEST(NetworkPortErrors, Rfc2217ToARawServerSaysSo) {
    modulesim::SimulatorOptions options;
    options.connectSettle = 0ms;
    modulesim::ModuleSimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    modulesim::TcpBridge bridge(sim.portPath(), modulesim::TcpBridge::Protocol::Raw, 0);
    ASSERT_TRUE(bridge.start(&error)) << error;
    CLinkwell link;
    ASSERT_EQ(link.InitDevice("Serial"), TRUE);
    const std::string hostPort = "://127.0.0.1:" + std::to_string(bridge.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Open("rfc2217" + hostPort, nullptr), FALSE);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(NET_CONNECT_TIMEOUT_MS) + 1s);
    const UINT code = link.GetError();
    EXPECT_EQ(code, NET_ERR_NO_COM_PORT);
    std::string text;
    link.FormatErrorMsg(code, text);
    EXPECT_EQ(text, "The server does not accept serial port settings (no RFC 2217)");
    // The bridge serves one connection at a time: the next once it has seen this one end.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (bridge.clientConnected() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(bridge.clientConnected());
    EXPECT_EQ(link.Open("tcp" + hostPort, nullptr), TRUE);
    EXPECT_EQ(link.IsFuncSupported(FN_SERIAL_SET_DTR), FALSE);
    EXPECT_EQ(link.IsFuncSupported(FN_SERIAL_PURGE), TRUE);
}

// The serial back end goes back to the serial port for a device path after a network port.
TEST(NetworkPortErrors, DevicePathAfterANetworkPortOpensTheSerialPort) {
    modulesim::SimulatorOptions options;
    options.connectSettle = 0ms;
    modulesim::ModuleSimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.start(&error)) << error;
    modulesim::TcpBridge bridge(sim.portPath(), modulesim::TcpBridge::Protocol::Raw, 0);
    ASSERT_TRUE(bridge.start(&error)) << error;
    CLinkwell link;
    ASSERT_EQ(link.InitDevice("Serial"), TRUE);
    ASSERT_EQ(link.Open("tcp://127.0.0.1:" + std::to_string(bridge.port()), nullptr), TRUE);
    ASSERT_TRUE(bridge.clientConnected() || sim.waitForPeer(5s));
    EXPECT_EQ(link.Close(), TRUE);
    bridge.stop();
    // The simulator has seen the bridge go; a program opening the port after that is a new
    // peer (it would otherwise throw away what the next program sends first).
    ASSERT_TRUE(sim.waitForPeerGone(20s));
    ASSERT_EQ(link.Open(sim.portPath(), nullptr), TRUE) << link.GetError();
    EXPECT_EQ(link.IsFuncSupported(FN_SERIAL_WAIT_CHAR), TRUE);
    EXPECT_EQ(link.Open("/dev/ttyCorvaneNoSuchPort", nullptr), FALSE);
    EXPECT_EQ(link.GetError(), SERIAL_ERR_SYSTEM + ENOENT);
    std::string text;
    link.FormatErrorMsg(SERIAL_ERR_SYSTEM + ENOENT, text);
    EXPECT_EQ(text, "Selected port not found");
}

} // namespace

namespace {

// The device itself: a lost connection shows as a lost port until the next Open, and a
// purge or Close ends a read that waits.
class TcpDeviceDirect : public testing::Test {
protected:
    static constexpr std::chrono::milliseconds kReadTimeout = 30s;

    void SetUp() override {
        modulesim::SimulatorOptions options;
        options.connectSettle = 0ms;
        sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        bridge = std::make_unique<modulesim::TcpBridge>(sim->portPath(),
                                                        modulesim::TcpBridge::Protocol::Raw, 0);
        ASSERT_TRUE(bridge->start(&error)) << error;
        device.EnumParam(&params);
        params.SetParam("RD Timeout Constant", static_cast<DWORD>(kReadTimeout.count()));
        name = "tcp://127.0.0.1:" + std::to_string(bridge->port());
        ASSERT_EQ(device.Open(name, &params), TRUE) << device.GetError();
        ASSERT_TRUE(sim->waitForPeer(5s));
    }

    // Starts a Receive that waits for 14 bytes; returns its result and error code.
    std::pair<BOOL, UINT> receiveWhile(const std::function<void()>& action) {
        std::pair<BOOL, UINT> result{TRUE, 0};
        std::atomic<pid_t> reading{0};
        std::atomic<bool> done{false};
        std::thread reader([&] {
            reading = testutil::CurrentThreadId();
            BYTE buffer[14];
            result.first = device.Receive(buffer, sizeof buffer, nullptr);
            result.second = device.GetError();
            done = true;
        });
        while (reading == 0)
            std::this_thread::yield();
        EXPECT_TRUE(testutil::WaitUntilBlocked(reading));
        EXPECT_FALSE(done) << "the read ended by itself";
        const auto start = std::chrono::steady_clock::now();
        action();
        reader.join();
        // Far less than the read time-out: the action ended the read, not the time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kReadTimeout / 2)
            << "the read must end at once";
        return result;
    }

    std::unique_ptr<modulesim::ModuleSimulator> sim;
    std::unique_ptr<modulesim::TcpBridge> bridge;
    CTcpDevice device;
    CParamList params;
    std::string name;
};

TEST_F(TcpDeviceDirect, LostConnectionIsALostPortUntilTheNextOpen) {
    EXPECT_EQ(device.IsPortLost(), FALSE);
    const auto [ok, code] = receiveWhile([&] { bridge->stop(); });
    EXPECT_EQ(ok, FALSE);
    EXPECT_EQ(code, SERIAL_ERR_SYSTEM + ECONNRESET);
    EXPECT_EQ(device.IsPortLost(), TRUE);
    const BYTE byte = 0x55;
    EXPECT_EQ(device.Send(&byte, 1), FALSE);
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + ECONNRESET);

    // The server comes back on another port; opening it clears the loss.
    modulesim::TcpBridge again(sim->portPath(), modulesim::TcpBridge::Protocol::Raw, 0);
    std::string error;
    ASSERT_TRUE(again.start(&error)) << error;
    ASSERT_EQ(device.Open("tcp://127.0.0.1:" + std::to_string(again.port()), &params), TRUE);
    EXPECT_EQ(device.IsPortLost(), FALSE);
    EXPECT_EQ(device.Send(&byte, 1), TRUE);
}

TEST_F(TcpDeviceDirect, PurgeAndCloseEndAWaitingRead) {
    auto [ok, code] = receiveWhile([&] {
        BYTE args[32] = {SERIAL_PURGE_ABORT_READ};
        EXPECT_EQ(device.CallFunction(FN_SERIAL_PURGE, args), TRUE);
    });
    EXPECT_EQ(ok, FALSE);
    EXPECT_EQ(code, SERIAL_ERR_SYSTEM + ECANCELED);
    EXPECT_EQ(device.IsPortLost(), FALSE);

    std::tie(ok, code) = receiveWhile([&] { EXPECT_EQ(device.Close(), TRUE); });
    EXPECT_EQ(ok, FALSE);
    EXPECT_EQ(code, SERIAL_ERR_SYSTEM + ECANCELED);
    EXPECT_EQ(device.IsDeviceOpen(), FALSE);
    BYTE buffer[1];
    EXPECT_EQ(device.Receive(buffer, 1, nullptr), FALSE);
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SYSTEM + EBADF);
}

} // namespace
