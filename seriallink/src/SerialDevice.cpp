/*
 * Drives a Linux serial port behind the CDeviceBase interface. Open creates three wake-up events
 * and opens the port without blocking. It rejects anything that is not a terminal, locks the port
 * exclusively, applies the parameter list's line settings, and switches DTR and RTS off. It then
 * publishes the descriptor, events and timeouts with every lock held. Close signals the events so
 * that running operations return, then takes the same locks to release everything. The atomic
 * descriptor lets IsDeviceOpen answer without a lock; other state changes under m_stateLock.
 */
#include "SerialDevice.h"

#include "SerialEvents.h"
#include "SerialLineSettings.h"
#include "SerialPortList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

void CloseIfOpen(int& fd) {
    // Sets fd to -1, so a second call does nothing.
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace

CSerialDevice::CSerialDevice() = default;

CSerialDevice::~CSerialDevice() {
    Close();
}

BOOL CSerialDevice::Fail(UINT code) {
    // Records the code and returns FALSE, so callers can write return Fail(code).
    SetError(code);
    return FALSE;
}

BOOL CSerialDevice::FormatErrorMsg(UINT code, std::string& text) {
    // Library codes are looked up first; codes above SERIAL_ERR_SYSTEM carry an errno value as an
    // offset.
    if (const char* known = linkwell::ErrorText(linkwell::EErrorSource::Serial, code)) {
        text = known;
        return TRUE;
    }
    // errno values are small; strerrordesc_np knows exactly the defined ones.
    if (code > SERIAL_ERR_SYSTEM && code - SERIAL_ERR_SYSTEM < 4096) {
        // SERIAL_ERR_SYSTEM + EBUSY yields the system's description of EBUSY; an undefined value
        // yields null here and falls through.
        if (const char* description = strerrordesc_np(static_cast<int>(code - SERIAL_ERR_SYSTEM))) {
            text = description;
            return TRUE;
        }
    }
    text = linkwell::kUnknownErrorText;
    // TRUE even for an unknown code, with the generic text.
    return TRUE;
}

BOOL CSerialDevice::Open(const std::string& port, CParamList* params) {
    // Set before anything can fail, so the name and lost flag always describe the latest attempt.
    m_portName = port;
    m_portLost = false;
    if (IsDeviceOpen()) {
        // Reopening an open device closes the previous port first.
        Close();
    }
    CParamList defaults;
    if (params == nullptr) {
        // A null list means EnumParam's defaults.
        EnumParam(&defaults);
        params = &defaults;
    }

    int events[3] = {-1, -1, -1}; // character wait, read, write
    for (int& event : events) {
        event = CreateSerialEvent();
        if (event < 0) {
            // Closes the events created so far; the rest are still -1 and are skipped.
            for (int& created : events) {
                CloseIfOpen(created);
            }
            return Fail(SERIAL_ERR_EVENTS);
        }
    }
    // Closes the descriptor and all three events, then records err as a system error.
    const auto failOpen = [&](int fd, int err) {
        if (fd >= 0) {
            close(fd);
        }
        for (int& event : events) {
            CloseIfOpen(event);
        }
        return FailSystem(err);
    };

    const BOOL useOverlapped = params->GetBOOL("Use Overlapped");
    // O_NONBLOCK keeps open from waiting for the line; O_NOCTTY keeps the port from becoming the
    // controlling terminal.
    const int fd = open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return failOpen(-1, errno);
    }
    // A regular file or /dev/null opens as well; the system would only call it an
    // "inappropriate ioctl" further on.
    if (isatty(fd) == 0) {
        // failOpen does the cleanup; its system error is then replaced by SERIAL_ERR_NOT_A_PORT.
        failOpen(fd, ENOTTY);
        return Fail(SERIAL_ERR_NOT_A_PORT);
    }
    // The lock keeps out every other opener (TIOCEXCL does not stop privileged ones).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held by another opener is reported as EBUSY.
        return failOpen(fd, errno == EWOULDBLOCK ? EBUSY : errno);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        return failOpen(fd, errno);
    }

    SerialLineSettings line;
    line.baudRate = params->GetDWORD("Baud Rate");
    line.dataBits = params->GetBYTE("Data Bits");
    line.stopBits = params->GetBYTE("Stop Bit");
    line.parity = params->GetBYTE("Parity");
    line.flowControl = params->GetBYTE("Flow Control");
    if (const int err = ApplySerialLineSettings(fd, line); err != 0) {
        // Leaves exclusive mode before the descriptor closes.
        ioctl(fd, TIOCNXCL);
        return failOpen(fd, err);
    }
    // DTR and RTS start switched off. A port without modem lines (a pseudo-terminal) has
    // nothing to switch.
    int lines = TIOCM_DTR | TIOCM_RTS;
    // The result is ignored, so ports without modem lines still open.
    ioctl(fd, TIOCMBIC, &lines);
    // Drops bytes left on the port from before this Open.
    tcflush(fd, TCIOFLUSH);

    Timeouts timeouts;
    timeouts.readInterval = params->GetDWORD("RD Timeout Interval");
    timeouts.readMultiplier = params->GetDWORD("RD Timeout Multiplier");
    timeouts.readConstant = params->GetDWORD("RD Timeout Constant");
    timeouts.writeMultiplier = params->GetDWORD("WR Timeout Multiplier");
    timeouts.writeConstant = params->GetDWORD("WR Timeout Constant");

    // Holding every operation lock and the state lock makes the new descriptor, events and
    // timeouts appear together to readers, writers and waiters.
    std::scoped_lock locks(m_readLock, m_writeLock, m_waitLock);
    std::lock_guard state(m_stateLock);
    m_waitEvent = events[0];
    m_readEvent = events[1];
    m_writeEvent = events[2];
    m_useOverlapped = useOverlapped;
    m_timeouts = timeouts;
    m_lookAhead.clear();
    m_receiveActive = false;
    m_waitArmed = false;
    m_waitSeen = false;
    m_closing = false;
    // Stored last, so IsDeviceOpen turns true only after everything else is set.
    m_port.store(fd);
    return TRUE;
}

BOOL CSerialDevice::Close() {
    if (!IsDeviceOpen()) {
        return TRUE;
    }
    {
        // Wake whatever runs so that it returns instead of finishing its timeout.
        std::lock_guard state(m_stateLock);
        // The events are signalled before Close waits for the operation locks, so an operation
        // blocked in a wait returns and frees its lock instead of running out its timeout.
        m_closing = true;
        SignalSerialEvent(m_readEvent);
        SignalSerialEvent(m_writeEvent);
        SignalSerialEvent(m_waitEvent);
    }
    std::scoped_lock locks(m_readLock, m_writeLock, m_waitLock);
    std::lock_guard state(m_stateLock);
    ReleaseDescriptors();
    // Cleared so the next Open starts with m_closing false.
    m_closing = false;
    return TRUE;
}

void CSerialDevice::ReleaseDescriptors() {
    // The exchange turns IsDeviceOpen false at once, and only the caller that got the descriptor
    // closes it.
    int fd = m_port.exchange(-1);
    if (fd >= 0) {
        // Discarding the output first also keeps close() from waiting for it to drain.
        tcflush(fd, TCIOFLUSH);
        // Leaves the exclusive mode Open set.
        ioctl(fd, TIOCNXCL);
        close(fd);
    }
    CloseIfOpen(m_readEvent);
    CloseIfOpen(m_writeEvent);
    CloseIfOpen(m_waitEvent);
    m_lookAhead.clear();
    m_waitArmed = false;
}

BOOL CSerialDevice::EnumParam(CParamList* params) {
    if (params == nullptr) {
        return FALSE;
    }
    // Defaults are 9600 baud, 8 data bits, no parity and one stop bit.
    CParam* baud = params->AddParam("Baud Rate", DWORD{9600});
    for (DWORD rate : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 56000u,
                       57600u, 115200u, 128000u, 256000u}) {
        baud->AddValue(rate, nullptr);
    }
    CParam* dataBits = params->AddParam("Data Bits", BYTE{8});
    for (BYTE bits : {BYTE{5}, BYTE{6}, BYTE{7}, BYTE{8}}) {
        dataBits->AddValue(bits, nullptr);
    }
    CParam* stopBits = params->AddParam("Stop Bit", BYTE{0});
    stopBits->AddValue(BYTE{0}, "1 Stopbit");
    stopBits->AddValue(BYTE{1}, "1.5 Stopbits");
    stopBits->AddValue(BYTE{2}, "2 Stopbits");
    CParam* parity = params->AddParam("Parity", BYTE{0});
    parity->AddValue(BYTE{0}, "No Parity");
    parity->AddValue(BYTE{1}, "Odd Parity");
    parity->AddValue(BYTE{2}, "Even Parity");
    parity->AddValue(BYTE{3}, "Mark Parity");
    parity->AddValue(BYTE{4}, "Space Parity");
    params->AddParam("Use Overlapped", 1)
        ->SetDescription("Using overlapped structure for nonblocking operation");
    CParam* flow = params->AddParam("Flow Control", BYTE{0});
    flow->AddValue(BYTE{0}, "No flow control");
    flow->AddValue(BYTE{1}, "Flow control through CTS");
    flow->AddValue(BYTE{2}, "Flow control through DSR");
    params->AddParam("RD Timeout Interval", DWORD{0})
        ->SetDescription("Read Timeout Maximum time between read chars.");
    params->AddParam("RD Timeout Multiplier", DWORD{0})
        ->SetDescription("Read Timeout Multiplier of characters");
    params->AddParam("RD Timeout Constant", DWORD{100})
        ->SetDescription("Read Timeout Constant in milliseconds");
    params->AddParam("WR Timeout Multiplier", DWORD{0})
        ->SetDescription("Write Timeout Multiplier of characters");
    params->AddParam("WR Timeout Constant", DWORD{100})
        ->SetDescription("Write Timeout Constant in milliseconds");
    return TRUE;
}

BOOL CSerialDevice::EnumPorts(CStringArray& ports) {
    AppendSerialPorts(ports);
    return TRUE;
}

BOOL CSerialDevice::IsFuncSupported(DWORD id) {
    // These three functions are the only ones supported.
    return id == FN_SERIAL_WAIT_CHAR || id == FN_SERIAL_SET_DTR || id == FN_SERIAL_PURGE;
}

BOOL CSerialDevice::CallFunction(DWORD id, void* args) {
    if (!IsFuncSupported(id)) {
        return FALSE;
    }
    // All three functions read their arguments from a byte array.
    if (args == nullptr) {
        return FailSystem(EINVAL);
    }
    const BYTE* bytes = static_cast<const BYTE*>(args);
    switch (id) {
    case FN_SERIAL_WAIT_CHAR:
        // Byte 0 is the character and bytes 1 and 2 a little-endian 16-bit value: {0x0D, 0xE8,
        // 0x03} gives character 0x0D and 1000.
        return WaitForChar(bytes[0], static_cast<WORD>(bytes[1] | (bytes[2] << 8)));
    case FN_SERIAL_SET_DTR:
        return SetDtr(bytes[0] != 0);
    default:
        // Only FN_SERIAL_PURGE reaches this case.
        return Purge(bytes[0]);
    }
}

BOOL CSerialDevice::IsDeviceOpen() {
    return m_port.load() >= 0 ? TRUE : FALSE;
}

// Open clears this flag.
BOOL CSerialDevice::IsPortLost() { return m_portLost ? TRUE : FALSE; }

DWORD CSerialDevice::GetReadTimeout() {
    std::lock_guard state(m_stateLock);
    // Only the constant part of the read timeout is reported.
    return m_timeouts.readConstant;
}

BOOL CSerialDevice::SetDtr(bool on) {
    std::lock_guard state(m_stateLock);
    const int fd = m_port.load();
    if (fd < 0) {
        return FailSystem(EBADF);
    }
    int lines = TIOCM_DTR;
    // TIOCMBIS raises DTR and TIOCMBIC drops it; the other lines stay as they are.
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines) != 0) {
        return FailSystem(errno);
    }
    return TRUE;
}

BOOL CSerialDevice::Purge(BYTE flags) {
    constexpr BYTE known = SERIAL_PURGE_ABORT_WRITE | SERIAL_PURGE_ABORT_READ |
                           SERIAL_PURGE_CLEAR_OUTPUT | SERIAL_PURGE_CLEAR_INPUT;
    // A flag outside the four known ones fails with EINVAL before the port is touched.
    if ((flags & ~known) != 0) {
        return FailSystem(EINVAL);
    }
    std::lock_guard state(m_stateLock);
    const int fd = m_port.load();
    if (fd < 0) {
        return FailSystem(EBADF);
    }
    if ((flags & SERIAL_PURGE_ABORT_WRITE) != 0) {
        // Signalling the events makes a running write or read return.
        SignalSerialEvent(m_writeEvent);
    }
    if ((flags & SERIAL_PURGE_ABORT_READ) != 0) {
        SignalSerialEvent(m_readEvent);
    }
    const bool output = (flags & SERIAL_PURGE_CLEAR_OUTPUT) != 0;
    const bool input = (flags & SERIAL_PURGE_CLEAR_INPUT) != 0;
    if (input) {
        // Clearing input also drops the look-ahead bytes, so nothing read before the purge is
        // handed out after it.
        m_lookAhead.clear();
    }
    if (output || input) {
        // Both flags flush both directions, one flag flushes its own direction, and with neither
        // flag only the aborts take effect.
        if (tcflush(fd, output && input ? TCIOFLUSH : (output ? TCOFLUSH : TCIFLUSH)) != 0) {
            return FailSystem(errno);
        }
    }
    return TRUE;
}
