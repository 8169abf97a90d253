#pragma once

#include "TcpDevice.h"
#include "linkwell/TelnetCodec.h"

#include <memory>

// A module behind a serial-to-network server that speaks RFC 2217 (Telnet with the
// COM-PORT-OPTION); port name "rfc2217://HOST:PORT". Open connects, agrees on the option
// and binary transmission, and sends the line settings of the parameter list: "Baud Rate",
// "Data Bits", "Parity", "Stop Bit" (1.5 stop bits as such), "Flow Control" (1 hardware
// handshake, otherwise none), then DTR off and, without the hardware handshake, RTS off,
// as the serial device leaves the lines. Open returns once the server has acknowledged the
// baud rate. The payload travels with 0xFF escaped both ways.
//
// Everything else is CTcpDevice's contract, plus: a server that refuses the option or
// answers none of it within NET_CONNECT_TIMEOUT_MS fails Open with NET_ERR_NO_COM_PORT;
// FN_SERIAL_SET_DTR switches the server's DTR line, and FN_SERIAL_PURGE's clear flags also
// purge the server's buffers (input: bytes from the line, output: bytes to the line).
// Neither waits for the server's acknowledgement.
class LINKWELL_EXPORT CRfc2217Device : public CTcpDevice {
public:
    CRfc2217Device();
    ~CRfc2217Device() override;

    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;

protected:
    const char* Scheme() const override { return "rfc2217"; }
    UINT StartSession(CParamList& params, Clock::time_point deadline) override;
    void DecodeIncoming(const BYTE* bytes, size_t count, std::vector<BYTE>& payload) override;
    void EncodeOutgoing(const BYTE* bytes, size_t count, std::vector<BYTE>& wire) override;
    void TakeReplies(std::vector<BYTE>& wire) override;
    void PurgeServer(bool input, bool output) override;

private:
    // The session's codec; replaced by each Open, used with m_stateLock held.
    std::unique_ptr<CTelnetCodec> m_codec;
};
