#pragma once

#include "SerialDevice.h"
#include "TurnLock.h"
#include "linkwell/DeviceBase.h"
#include "linkwell/ErrorCodes.h"
#include "linkwell/ParamList.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// How long Open may take to resolve the host and connect (and, for RFC 2217, to agree on
// the serial-port control), in milliseconds.
inline constexpr DWORD NET_CONNECT_TIMEOUT_MS = 3000;

// A module behind a serial-to-network server, reached over TCP; port name
// "tcp://HOST:PORT" (HOST a name, an IPv4 address or an IPv6 address in brackets). The
// bytes travel unchanged both ways; the server's own settings decide the serial line.
//
// It takes the parameter list of CSerialDevice and keeps its contract: the same error
// codes (a system error is 400 + errno: refused 400 + ECONNREFUSED, unreachable
// 400 + EHOSTUNREACH or ENETUNREACH, no answer within NET_CONNECT_TIMEOUT_MS
// 400 + ETIMEDOUT; a malformed port name SERIAL_ERR_PORT_NAME, whose text says what is wrong
// with the name), plus NET_ERR_HOST_NOT_FOUND, and
// the same read and write timeouts. A Send returns once its bytes are in the connection's
// send buffer (in both modes); bytes it could not hand over within the write timeout are
// dropped. Line values outside the serial ranges fail with 400 + EINVAL as there.
//
// A server that closes the connection or vanishes (the connection is reset, keep-alive
// probes go unanswered) counts as a lost port: Receive and Send fail at once with
// 400 + ECONNRESET (or the system's errno) and IsPortLost turns TRUE until the next Open.
//
// Functions: FN_SERIAL_PURGE (the abort flags end a running Receive or Send with
// 400 + ECANCELED; clearing the input drops bytes received but not yet read). The character
// wait and DTR are not available on a raw connection.
//
// Threads: as CSerialDevice. One Receive and one Send may run at the same time, each in its
// own thread (callers of one kind take turns in order); FN_SERIAL_PURGE may be called at any
// time; Close (and the destructor) aborts whatever runs and waits for it. Open must not run
// concurrently with other calls. The error holder keeps the last code set.
class LINKWELL_EXPORT CTcpDevice : public CDeviceBase {
public:
    CTcpDevice();
    CTcpDevice(const CTcpDevice&) = delete;
    CTcpDevice& operator=(const CTcpDevice&) = delete;
    ~CTcpDevice() override;

    BOOL FormatErrorMsg(UINT code, std::string& text) override;
    // A null parameter list opens with the defaults of EnumParam. An open device is closed
    // first; when Open fails the device stays closed.
    BOOL Open(const std::string& port, CParamList* params) override;
    BOOL Close() override;
    // The serial device's parameters and defaults.
    BOOL EnumParam(CParamList* params) override;
    // Network ports cannot be listed: appends nothing.
    BOOL EnumPorts(CStringArray& ports) override;
    BOOL Send(const BYTE* data, DWORD count) override;
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override;
    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;
    BOOL IsDeviceOpen() override;
    BOOL IsPortLost() override;
    DWORD GetReadTimeout() override;

protected:
    using Clock = std::chrono::steady_clock;

    // The scheme of the port names this back end opens.
    virtual const char* Scheme() const { return "tcp"; }
    // Sets up the session on the fresh connection before Open returns (with every lock
    // held, no other call running). Returns 0 or an error code for Open to fail with.
    virtual UINT StartSession(CParamList& params, Clock::time_point deadline);
    // Turns bytes from the server into payload (appended to `payload`). m_stateLock held.
    virtual void DecodeIncoming(const BYTE* bytes, size_t count, std::vector<BYTE>& payload);
    // Turns payload into bytes for the server (appended to `wire`). m_stateLock held.
    virtual void EncodeOutgoing(const BYTE* bytes, size_t count, std::vector<BYTE>& wire);
    // Bytes the decoder needs to send back on its own (negotiation answers), appended to
    // `wire`. m_stateLock held.
    virtual void TakeReplies(std::vector<BYTE>& wire);

    // Purge of the server's buffers for the clear flags of FN_SERIAL_PURGE (input: bytes
    // from the line, output: bytes to the line), queued with QueueAndFlush. m_stateLock held.
    virtual void PurgeServer(bool input, bool output);

    // For StartSession: queues `wire` and writes it out by `deadline`. 0 or an error code.
    UINT WriteDuringOpen(const std::vector<BYTE>& wire, Clock::time_point deadline);
    // For StartSession: reads and decodes until `done` returns true (called with
    // m_stateLock held) or `deadline` passes (then 400 + ETIMEDOUT). Payload that arrives
    // meanwhile is kept for Receive. 0 or an error code.
    UINT ReadDuringOpen(const std::function<bool()>& done, Clock::time_point deadline);
    // Queues wire bytes and writes what the socket takes at once. m_stateLock held.
    void QueueAndFlush(const std::vector<BYTE>& wire);
    BOOL Fail(UINT code);
    BOOL FailSystem(int err) { return Fail(SERIAL_ERR_SYSTEM + static_cast<UINT>(err)); }

    // Guards the codec state of derived classes and the buffers below; held only briefly,
    // never while waiting.
    std::mutex m_stateLock;

private:
    struct Timeouts {
        DWORD readInterval = 0;
        DWORD readMultiplier = 0;
        DWORD readConstant = 0;
        DWORD writeMultiplier = 0;
        DWORD writeConstant = 0;
    };

    // Reads what the socket holds and decodes it (m_stateLock held). Returns 0, or the
    // errno of a failed read (ECONNRESET when the server closed the connection).
    int ReadSocket();
    // Writes queued bytes as far as the socket takes them (m_stateLock held); 0 or errno.
    int FlushOutput();
    size_t InputAvailable() const { return m_input.size() - m_inputStart; }
    void ReleaseDescriptors();
    static bool IsConnectionLost(int err);

    std::atomic<int> m_socket{-1};
    std::atomic<bool> m_portLost{false};
    int m_readEvent = -1;
    int m_writeEvent = -1;
    BOOL m_useOverlapped = TRUE;
    Timeouts m_timeouts;
    std::string m_resolverText;
    // What is wrong with the port name the last Open refused.
    std::string m_portNameText;

    CTurnLock m_readLock;
    CTurnLock m_writeLock;
    // Guarded by m_stateLock: decoded payload not yet handed out (from m_inputStart on),
    // bytes waiting to go to the server, and the closing flag.
    std::vector<BYTE> m_input;
    size_t m_inputStart = 0;
    std::vector<BYTE> m_output;
    size_t m_outputStart = 0;
    // Bytes written to the socket since Open; a Send is done when this passes its end.
    std::uint64_t m_outputWritten = 0;
    bool m_closing = false;
};
