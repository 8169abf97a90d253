/*
 * Opens an RFC 2217 session over the TCP transport and passes the payload through a Telnet codec.
 * StartSession negotiates the option, sends the parameter list's line settings, and waits for the
 * baud-rate acknowledgement; every write and wait runs against one deadline. The decode, encode
 * and reply hooks move bytes through the codec. DTR and purge requests become COM-PORT-OPTION
 * commands and are flushed at once.
 */
#include "Rfc2217Device.h"

#include <cerrno>

namespace {

std::vector<BYTE> BaudRateValue(DWORD rate) {
    // Four bytes, most significant first: 9600 = 0x2580 is sent as 00 00 25 80.
    return {static_cast<BYTE>(rate >> 24), static_cast<BYTE>(rate >> 16),
            static_cast<BYTE>(rate >> 8), static_cast<BYTE>(rate)};
}

// "Stop Bit" 0, 1, 2 (one, one and a half, two) in the option's numbering.
BYTE StopSizeValue(BYTE stopBits) {
    // List value 1 (1.5 stop bits) becomes 3, value 2 becomes 2, and anything else, including 0,
    // becomes 1.
    switch (stopBits) {
    case 1:
        return 3;
    case 2:
        return 2;
    default:
        return 1;
    }
}

} // namespace

CRfc2217Device::CRfc2217Device() = default;

CRfc2217Device::~CRfc2217Device() {
    Close();
}

UINT CRfc2217Device::StartSession(CParamList& params, Clock::time_point deadline) {
    using namespace comport;
    std::vector<BYTE> wire;
    {
        std::lock_guard state(m_stateLock);
        // A fresh codec on each Open, so no negotiation state carries over from an earlier
        // session.
        m_codec = std::make_unique<CTelnetCodec>(CTelnetCodec::Role::Client);
        m_codec->Start();
        // The opening negotiation is taken out under the lock and written after releasing it.
        m_codec->TakeOutput(wire);
    }
    if (const UINT failure = WriteDuringOpen(wire, deadline); failure != 0)
        return failure;
    UINT failure = ReadDuringOpen(
        [this] { return m_codec->GetComPortState() != CTelnetCodec::ComPortState::Pending; },
        deadline);
    // A timeout while waiting for an answer to the option reads as a server without it; other
    // failures pass through unchanged.
    if (failure == SERIAL_ERR_SYSTEM + ETIMEDOUT)
        return NET_ERR_NO_COM_PORT;
    if (failure != 0)
        return failure;

    const bool hardwareFlow = params.GetBYTE("Flow Control") == 1;
    wire.clear();
    {
        std::lock_guard state(m_stateLock);
        // An answer that is not acceptance means the server refused the option.
        if (m_codec->GetComPortState() != CTelnetCodec::ComPortState::Accepted)
            return NET_ERR_NO_COM_PORT;
        // Discards messages from the negotiation, so the wait below sees only answers to these
        // settings.
        m_codec->TakeComPortMessages();
        m_codec->SendComPort(kSetBaudRate, BaudRateValue(params.GetDWORD("Baud Rate")));
        m_codec->SendComPort(kSetDataSize, {params.GetBYTE("Data Bits")});
        // List parity 0 to 4 goes out as 1 to 5.
        m_codec->SendComPort(kSetParity, {static_cast<BYTE>(params.GetBYTE("Parity") + 1)});
        m_codec->SendComPort(kSetStopSize, {StopSizeValue(params.GetBYTE("Stop Bit"))});
        m_codec->SendComPort(kSetControl, {hardwareFlow ? kControlHardwareFlow : kControlNoFlow});
        // DTR always goes off; RTS goes off only without the hardware handshake.
        m_codec->SendComPort(kSetControl, {kControlDtrOff});
        if (!hardwareFlow)
            m_codec->SendComPort(kSetControl, {kControlRtsOff});
        m_codec->TakeOutput(wire);
    }
    if (failure = WriteDuringOpen(wire, deadline); failure != 0)
        return failure;
    bool baudAcknowledged = false;
    failure = ReadDuringOpen(
        [this, &baudAcknowledged] {
            for (const auto& message : m_codec->TakeComPortMessages()) {
                // A server's answer carries the client command number plus kServerOffset.
                if (message.command == kSetBaudRate + kServerOffset)
                    baudAcknowledged = true;
            }
            return baudAcknowledged;
        },
        deadline);
    // The wait ends at the first baud-rate acknowledgement; other acknowledgements are discarded.
    return failure == SERIAL_ERR_SYSTEM + ETIMEDOUT ? NET_ERR_NO_COM_PORT : failure;
}

void CRfc2217Device::DecodeIncoming(const BYTE* bytes, size_t count, std::vector<BYTE>& payload) {
    m_codec->Decode(bytes, count, payload);
}

void CRfc2217Device::EncodeOutgoing(const BYTE* bytes, size_t count, std::vector<BYTE>& wire) {
    m_codec->Encode(bytes, count);
    m_codec->TakeOutput(wire);
}

void CRfc2217Device::TakeReplies(std::vector<BYTE>& wire) {
    m_codec->TakeOutput(wire);
}

void CRfc2217Device::PurgeServer(bool input, bool output) {
    using namespace comport;
    // Input alone purges the received data, and output alone purges the data to transmit.
    const BYTE which = input && output ? kPurgeBoth : (input ? kPurgeReceived : kPurgeTransmit);
    m_codec->SendComPort(kPurgeData, {which});
    std::vector<BYTE> wire;
    m_codec->TakeOutput(wire);
    QueueAndFlush(wire);
}

BOOL CRfc2217Device::IsFuncSupported(DWORD id) {
    // Adds DTR to whatever the TCP device supports.
    return id == FN_SERIAL_SET_DTR || CTcpDevice::IsFuncSupported(id);
}

BOOL CRfc2217Device::CallFunction(DWORD id, void* args) {
    if (id != FN_SERIAL_SET_DTR)
        return CTcpDevice::CallFunction(id, args);
    if (args == nullptr)
        return FailSystem(EINVAL);
    // args points to one byte; any nonzero value switches DTR on.
    const bool on = *static_cast<const BYTE*>(args) != 0;
    std::lock_guard state(m_stateLock);
    // Checked under the state lock, so a closed device fails before the codec is touched.
    if (!IsDeviceOpen())
        return FailSystem(EBADF);
    m_codec->SendComPort(comport::kSetControl,
                         {on ? comport::kControlDtrOn : comport::kControlDtrOff});
    std::vector<BYTE> wire;
    m_codec->TakeOutput(wire);
    QueueAndFlush(wire);
    return TRUE;
}
