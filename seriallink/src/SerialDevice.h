#pragma once

#include "TurnLock.h"

#include "linkwell/DeviceBase.h"
#include "linkwell/DeviceFunctions.h"
#include "linkwell/ErrorCodes.h"
#include "linkwell/ParamList.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Function ids: FN_SERIAL_* (DeviceFunctions.h); error codes: 301 to 306 and 400 + errno
// (ErrorCodes.h).

// The serial port back end, device name "Serial". The port name is the device path
// (/dev/ttyUSB0, /dev/ttyS0, a pseudo-terminal's slave). The port is opened exclusively
// (a second Open of the same port, from this or another process, fails with 400 + EBUSY),
// in raw mode, DTR and RTS off. "Stop Bit" 1 (1.5 stop bits) is sent as two stop bits
// (the UART makes 1.5 of them with 5 data bits). "Flow Control" 1 is the RTS/CTS hardware
// handshake, in which the driver also drives RTS; 2 (DSR) has no termios form and means no
// flow control. Rates without a termios constant (14400, 56000, 128000, 256000) are set
// exactly where the driver can; pseudo-terminals ignore the rate.
//
// FN_SERIAL_WAIT_CHAR waits at most its timeout in both modes (302 when it runs out). It
// sees the character whether it reads it itself or a running Receive does; bytes it reads
// are kept and handed out by the next Receive.
//
// Timeouts ("RD Timeout ..." and "WR Timeout ..." parameters, milliseconds):
//  - Receive waits at most constant + multiplier * count in total; when the interval is not
//    0 it also stops as soon as the gap after a received byte exceeds the interval. A total
//    of 0 does not wait: it takes only what has already arrived.
//  - Send waits at most constant + multiplier * count for room in the output buffer; in
//    blocking mode ("Use Overlapped" 0) it then also waits, within the same limit, until the
//    driver has passed the bytes on.
//  - Running out of the total time fails with 302 in overlapped mode and with 303 (count
//    mismatch) in blocking mode; running out of the read interval fails with 303 in both.
//    In every case the bytes that did arrive are stored and counted in *received.
//
// A port that disappears (adapter unplugged, the other end of a pseudo-terminal closed)
// makes Receive, Send and the character wait fail at once with 400 + errno (EIO when the
// system reports a hang-up without one); they never block on such a port.
//
// Threads: one Receive, one Send and one FN_SERIAL_WAIT_CHAR may run at the same time, each
// in its own thread (each has its own lock; a second call of the same kind waits for the
// first, and callers of one kind take their turns in the order they came, see CTurnLock).
// FN_SERIAL_SET_DTR and FN_SERIAL_PURGE may be called at any time. Close (and the destructor)
// aborts whatever is in progress and waits for it to return. Open must not run concurrently with
// other calls. The error holder is shared and keeps the last code set.
class LINKWELL_EXPORT CSerialDevice : public CDeviceBase {
public:
    CSerialDevice();
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;
    ~CSerialDevice() override;

    BOOL FormatErrorMsg(UINT code, std::string& text) override;
    // A null parameter list opens with the defaults of EnumParam. Values outside the allowed
    // ranges (data bits, stop bits, parity, a baud rate of 0) fail with 400 + EINVAL. An
    // open device is closed first. When Open fails the device stays closed.
    BOOL Open(const std::string& port, CParamList* params) override;
    BOOL Close() override;
    BOOL EnumParam(CParamList* params) override;
    // Appends the paths of the machine's serial ports, including ports in use by another
    // program; pseudo-terminals are not listed.
    BOOL EnumPorts(CStringArray& ports) override;
    BOOL Send(const BYTE* data, DWORD count) override;
    // `received` may be null when the caller does not need the count.
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override;
    // Waits and times out as Receive(data, minimum) and then adds, up to `capacity`, what
    // the port already holds, in one read of the port.
    BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) override;
    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;
    BOOL IsDeviceOpen() override;
    // TRUE after a read found the port gone (EIO, ENXIO, ENODEV or a hang-up); cleared by Open.
    BOOL IsPortLost() override;
    // "RD Timeout Constant" of the open port, in milliseconds.
    DWORD GetReadTimeout() override;

private:
    struct Timeouts {
        DWORD readInterval = 0;
        DWORD readMultiplier = 0;
        DWORD readConstant = 0;
        DWORD writeMultiplier = 0;
        DWORD writeConstant = 0;
    };

    BOOL Fail(UINT code);
    // Receive and ReceiveAvailable: at least `count`, at most `capacity` bytes.
    BOOL ReceiveRange(BYTE* data, DWORD count, DWORD capacity, DWORD* received);
    BOOL FailSystem(int err) { return Fail(SERIAL_ERR_SYSTEM + static_cast<UINT>(err)); }
    // Waits until `ch` is received (by this call or by a Receive running meanwhile).
    BOOL WaitForChar(BYTE ch, WORD timeoutMs);
    BOOL SetDtr(bool on);
    BOOL Purge(BYTE flags);
    // Reads what the port holds into `buffer` (non-blocking). Returns the byte count, or
    // -errno; a hang-up reads as -EIO. Called with m_stateLock held.
    long ReadAvailable(BYTE* buffer, size_t size);
    // Marks the armed event character as seen when it is among `bytes`. m_stateLock held.
    void NoteReceived(const BYTE* bytes, size_t count);
    void ReleaseDescriptors();

    // Port descriptor, -1 while closed. Written by Open and Close with every lock held.
    std::atomic<int> m_port{-1};
    std::atomic<bool> m_portLost{false};
    // Wake-up descriptors (eventfd) of the running Receive, Send and character wait: a purge
    // or Close signals them to abort, a Receive signals the wait when it saw the character.
    int m_readEvent = -1;
    int m_writeEvent = -1;
    int m_waitEvent = -1;
    BOOL m_useOverlapped = TRUE;
    Timeouts m_timeouts;

    CTurnLock m_readLock;
    CTurnLock m_writeLock;
    CTurnLock m_waitLock;
    // Guards the members below and every read from the port; held only briefly, never
    // while waiting.
    std::mutex m_stateLock;
    // Bytes the character wait took from the port while no Receive ran; Receive hands them
    // out before reading the port again, so waiting for a character loses nothing.
    std::vector<BYTE> m_lookAhead;
    bool m_receiveActive = false;
    bool m_waitArmed = false;
    bool m_waitSeen = false;
    bool m_closing = false;
    BYTE m_waitChar = 0;
};
