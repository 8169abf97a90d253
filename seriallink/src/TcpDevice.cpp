/*
 * Opens, closes and configures a serial device reached over TCP, and gives derived back ends hooks
 * to encode, decode and negotiate. Open checks the port name and line values, creates the read and
 * write wake-up events, connects, and then stores the socket and settings under m_stateLock while
 * it holds both turn locks. StartSession then runs any handshake through WriteDuringOpen and
 * ReadDuringOpen. Close and the purge function signal the wake-up events so that a running Receive
 * or Send leaves its poll early. Close then takes the turn locks, waiting for those calls to
 * leave, before ReleaseDescriptors drops the socket and buffers.
 */
#include "TcpDevice.h"

#include "NetPortName.h"
#include "SerialEvents.h"
#include "TcpConnector.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sets fd to -1 after closing it, so a second call on the same variable does nothing.
void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// The line values the serial device accepts; the network back ends check the same ranges
// so that a parameter list behaves alike whatever the port.
bool LineValuesValid(CParamList& params) {
    // Baud rate must be nonzero, data bits 5 to 8, the stop-bit code at most 2 and the parity code
    // at most 4; a list with Data Bits 9, for example, makes Open fail with SERIAL_ERR_SYSTEM +
    // EINVAL.
    const BYTE dataBits = params.GetBYTE("Data Bits");
    return params.GetDWORD("Baud Rate") != 0 && dataBits >= 5 && dataBits <= 8 &&
           params.GetBYTE("Stop Bit") <= 2 && params.GetBYTE("Parity") <= 4;
}

} // namespace

CTcpDevice::CTcpDevice() = default;

CTcpDevice::~CTcpDevice() {
    Close();
}

// Records the code and returns FALSE, so callers can write return Fail(code).
BOOL CTcpDevice::Fail(UINT code) {
    SetError(code);
    return FALSE;
}

// Three codes get network-specific text here; NET_ERR_HOST_NOT_FOUND adds the resolver description
// kept by the last failed Open, and SERIAL_ERR_PORT_NAME prefers the specific text Open built for
// the name.
BOOL CTcpDevice::FormatErrorMsg(UINT code, std::string& text) {
    switch (code) {
    case NET_ERR_HOST_NOT_FOUND:
        text = linkwell::ErrorText(linkwell::EErrorSource::Network, code);
        if (!m_resolverText.empty())
            text += ": " + m_resolverText;
        return TRUE;
    case NET_ERR_NO_COM_PORT:
        text = linkwell::ErrorText(linkwell::EErrorSource::Network, code);
        return TRUE;
    case SERIAL_ERR_PORT_NAME:
        text = m_portNameText.empty() ? linkwell::ErrorText(linkwell::EErrorSource::Serial, code)
                                      : m_portNameText;
        return TRUE;
    default:
        break;
    }
    // The remaining codes mean what they mean for a serial port.
    CSerialDevice serial;
    return serial.FormatErrorMsg(code, text);
}

BOOL CTcpDevice::Open(const std::string& port, CParamList* params) {
    if (IsDeviceOpen())
        Close();
    m_portName = port;
    // Reset at the start of every Open attempt, so IsPortLost turns FALSE even when this Open
    // fails.
    m_portLost = false;
    // The defaults live only until Open returns, which is long enough because StartSession is the
    // last user of params.
    CParamList defaults;
    if (params == nullptr) {
        EnumParam(&defaults);
        params = &defaults;
    }
    NetPortName name;
    std::string problem;
    if (!ParseNetPortName(port, name, &problem) || name.scheme != Scheme()) {
        if (problem.empty())
            problem = std::string("not a ") + Scheme() + ":// name";
        m_portNameText = "Invalid port name '" + port + "': " + problem;
        return Fail(SERIAL_ERR_PORT_NAME);
    }
    if (!LineValuesValid(*params))
        return FailSystem(EINVAL);

    // Both events are made before connecting, so a failure here costs no connection; CloseIfOpen
    // skips whichever one was not created.
    int readEvent = CreateSerialEvent();
    int writeEvent = CreateSerialEvent();
    if (readEvent < 0 || writeEvent < 0) {
        CloseIfOpen(readEvent);
        CloseIfOpen(writeEvent);
        return Fail(SERIAL_ERR_EVENTS);
    }
    // Taken before ConnectTcp, so StartSession gets only what is left of the same budget: a
    // connect that takes 1200 ms leaves 1800 ms of the 3000 ms.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(NET_CONNECT_TIMEOUT_MS);
    TcpConnectResult connected =
        ConnectTcp(name.host, name.port, std::chrono::milliseconds(NET_CONNECT_TIMEOUT_MS));
    if (connected.socket < 0) {
        CloseIfOpen(readEvent);
        CloseIfOpen(writeEvent);
        // The resolver text is kept for FormatErrorMsg; every other failure becomes
        // SERIAL_ERR_SYSTEM + errno, such as ECONNREFUSED.
        if (connected.hostNotFound) {
            m_resolverText = connected.resolverText;
            return Fail(NET_ERR_HOST_NOT_FOUND);
        }
        return FailSystem(connected.error);
    }

    // The turn locks are taken before m_stateLock, the same order Close uses.
    std::scoped_lock locks(m_readLock, m_writeLock);
    {
        std::lock_guard state(m_stateLock);
        m_readEvent = readEvent;
        m_writeEvent = writeEvent;
        m_useOverlapped = params->GetBOOL("Use Overlapped");
        m_timeouts.readInterval = params->GetDWORD("RD Timeout Interval");
        m_timeouts.readMultiplier = params->GetDWORD("RD Timeout Multiplier");
        m_timeouts.readConstant = params->GetDWORD("RD Timeout Constant");
        m_timeouts.writeMultiplier = params->GetDWORD("WR Timeout Multiplier");
        m_timeouts.writeConstant = params->GetDWORD("WR Timeout Constant");
        m_input.clear();
        m_inputStart = 0;
        m_output.clear();
        m_outputStart = 0;
        m_outputWritten = 0;
        m_closing = false;
        // The socket is stored last, so IsDeviceOpen, which reads only m_socket, turns TRUE after
        // the events, timeouts and buffers are set.
        m_socket.store(connected.socket);
    }
    // Runs with the turn locks still held but without m_stateLock, because WriteDuringOpen and
    // ReadDuringOpen take it themselves; on failure ReleaseDescriptors closes the socket and
    // events, leaving the device closed.
    if (const UINT failure = StartSession(*params, deadline); failure != 0) {
        std::lock_guard state(m_stateLock);
        ReleaseDescriptors();
        return Fail(failure);
    }
    return TRUE;
}

// Plain TCP needs no handshake; like the pass-through codec and the empty reply and purge hooks
// below, a derived back end overrides this.
UINT CTcpDevice::StartSession(CParamList&, Clock::time_point) {
    return 0;
}

void CTcpDevice::DecodeIncoming(const BYTE* bytes, size_t count, std::vector<BYTE>& payload) {
    payload.insert(payload.end(), bytes, bytes + count);
}

void CTcpDevice::EncodeOutgoing(const BYTE* bytes, size_t count, std::vector<BYTE>& wire) {
    wire.insert(wire.end(), bytes, bytes + count);
}

void CTcpDevice::TakeReplies(std::vector<BYTE>&) {}

void CTcpDevice::PurgeServer(bool, bool) {}

BOOL CTcpDevice::Close() {
    if (!IsDeviceOpen())
        return TRUE;
    {
        // Wake whatever runs so that it returns instead of finishing its timeout.
        std::lock_guard state(m_stateLock);
        // Set under m_stateLock, which is the lock under which Receive and Send check it before
        // clearing their event, so a call that is just starting still sees it.
        m_closing = true;
        SignalSerialEvent(m_readEvent);
        SignalSerialEvent(m_writeEvent);
    }
    // Acquiring the turn locks waits until any running Receive or Send has returned.
    std::scoped_lock locks(m_readLock, m_writeLock);
    std::lock_guard state(m_stateLock);
    ReleaseDescriptors();
    m_closing = false;
    return TRUE;
}

void CTcpDevice::ReleaseDescriptors() {
    // The exchange makes IsDeviceOpen FALSE before the close, and a repeated call finds -1 and
    // closes nothing twice.
    const int fd = m_socket.exchange(-1);
    if (fd >= 0)
        close(fd);
    CloseIfOpen(m_readEvent);
    CloseIfOpen(m_writeEvent);
    m_input.clear();
    m_inputStart = 0;
    m_output.clear();
    m_outputStart = 0;
}

BOOL CTcpDevice::EnumParam(CParamList* params) {
    CSerialDevice serial;
    return serial.EnumParam(params);
}

BOOL CTcpDevice::EnumPorts(CStringArray&) {
    return TRUE;
}

BOOL CTcpDevice::IsFuncSupported(DWORD id) {
    return id == FN_SERIAL_PURGE;
}

// args points at one BYTE of purge flags; unknown bits give EINVAL and a closed device gives
// EBADF.
BOOL CTcpDevice::CallFunction(DWORD id, void* args) {
    if (id != FN_SERIAL_PURGE)
        return FALSE;
    if (args == nullptr)
        return FailSystem(EINVAL);
    const BYTE flags = *static_cast<const BYTE*>(args);
    constexpr BYTE known = SERIAL_PURGE_ABORT_WRITE | SERIAL_PURGE_ABORT_READ |
                           SERIAL_PURGE_CLEAR_OUTPUT | SERIAL_PURGE_CLEAR_INPUT;
    if ((flags & ~known) != 0)
        return FailSystem(EINVAL);
    std::lock_guard state(m_stateLock);
    if (m_socket.load() < 0)
        return FailSystem(EBADF);
    // The abort flags only signal the wake-up events, so the matching running call wakes from its
    // poll.
    if ((flags & SERIAL_PURGE_ABORT_WRITE) != 0)
        SignalSerialEvent(m_writeEvent);
    if ((flags & SERIAL_PURGE_ABORT_READ) != 0)
        SignalSerialEvent(m_readEvent);
    const bool input = (flags & SERIAL_PURGE_CLEAR_INPUT) != 0;
    const bool output = (flags & SERIAL_PURGE_CLEAR_OUTPUT) != 0;
    if (input) {
        m_input.clear();
        m_inputStart = 0;
    }
    // The server is asked to purge only when a clear flag is set.
    if (input || output)
        PurgeServer(input, output);
    return TRUE;
}

// Reads only the atomic socket, so it takes no lock.
BOOL CTcpDevice::IsDeviceOpen() {
    return m_socket.load() >= 0 ? TRUE : FALSE;
}

BOOL CTcpDevice::IsPortLost() {
    return m_portLost ? TRUE : FALSE;
}

// Only the constant part of the read timeout is reported.
DWORD CTcpDevice::GetReadTimeout() {
    std::lock_guard state(m_stateLock);
    return m_timeouts.readConstant;
}

// The first pass queues wire; every pass flushes under m_stateLock and returns 0 once the queue is
// fully written, otherwise it polls for writability until the deadline, retrying after EINTR.
UINT CTcpDevice::WriteDuringOpen(const std::vector<BYTE>& wire, Clock::time_point deadline) {
    for (bool first = true;; first = false) {
        {
            std::lock_guard state(m_stateLock);
            if (first)
                m_output.insert(m_output.end(), wire.begin(), wire.end());
            if (const int err = FlushOutput(); err != 0)
                return SERIAL_ERR_SYSTEM + static_cast<UINT>(err);
            if (m_outputStart == m_output.size())
                return 0;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return SERIAL_ERR_SYSTEM + ETIMEDOUT;
        // Rounds up so that 0.4 ms left waits 1 ms instead of a 0 ms poll that would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd wait{m_socket.load(), POLLOUT, 0};
        if (poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return SERIAL_ERR_SYSTEM + static_cast<UINT>(errno);
    }
}

// done is checked before the read so that payload already decoded satisfies it without touching
// the socket; ReadSocket returns 0 when nothing is there, which leads to the poll.
UINT CTcpDevice::ReadDuringOpen(const std::function<bool()>& done, Clock::time_point deadline) {
    for (;;) {
        {
            std::lock_guard state(m_stateLock);
            if (done())
                return 0;
            if (const int err = ReadSocket(); err != 0)
                return SERIAL_ERR_SYSTEM + static_cast<UINT>(err);
            if (done())
                return 0;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return SERIAL_ERR_SYSTEM + ETIMEDOUT;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd wait{m_socket.load(), POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return SERIAL_ERR_SYSTEM + static_cast<UINT>(errno);
    }
}

// The caller holds m_stateLock; whatever the socket does not take now stays queued.
void CTcpDevice::QueueAndFlush(const std::vector<BYTE>& wire) {
    m_output.insert(m_output.end(), wire.begin(), wire.end());
    FlushOutput(); // a failure shows on the next Send or Receive
}
