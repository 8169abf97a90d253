#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <cstddef>
#include <deque>
#include <vector>

struct telnet_t;

// COM-PORT-OPTION (Telnet option 44): a serial port's line settings carried in Telnet
// sub-negotiations. A client sends a command with its value; the server answers with the
// command plus kServerOffset and the value it applied.
namespace comport {
inline constexpr BYTE kOption = 44;
inline constexpr BYTE kServerOffset = 100;
inline constexpr BYTE kSetBaudRate = 1; // 4 bytes, most significant first
inline constexpr BYTE kSetDataSize = 2;
inline constexpr BYTE kSetParity = 3;   // 1 none, 2 odd, 3 even, 4 mark, 5 space
inline constexpr BYTE kSetStopSize = 4; // 1 one, 2 two, 3 one and a half
inline constexpr BYTE kSetControl = 5;
inline constexpr BYTE kPurgeData = 12;
// Values of kSetControl.
inline constexpr BYTE kControlNoFlow = 1;
inline constexpr BYTE kControlHardwareFlow = 3;
inline constexpr BYTE kControlDtrOn = 8;
inline constexpr BYTE kControlDtrOff = 9;
inline constexpr BYTE kControlRtsOn = 11;
inline constexpr BYTE kControlRtsOff = 12;
// Values of kPurgeData: the server's buffer of bytes from the line, of bytes to the line.
inline constexpr BYTE kPurgeReceived = 1;
inline constexpr BYTE kPurgeTransmit = 2;
inline constexpr BYTE kPurgeBoth = 3;
} // namespace comport

// One end of a Telnet connection that carries a binary byte stream and, optionally, the
// COM-PORT-OPTION. Turns bytes from the peer into the payload (0xFF arrives doubled and
// leaves single, negotiation is answered) and payload into bytes for the peer (0xFF
// doubled). It never touches a socket: what has to go to the peer piles up in an output
// buffer that the owner takes and writes.
//
// The client end offers COM-PORT-OPTION and binary transmission; the server end accepts
// them. Any byte sequence is accepted as input; a malformed sequence is skipped, never
// fatal.
//
// Threads: not thread-safe; the owner serialises every call.
class LINKWELL_EXPORT CTelnetCodec {
public:
    enum class Role { Client, Server };
    // Where the COM-PORT-OPTION negotiation stands.
    enum class ComPortState { Pending, Accepted, Refused };
    struct ComPortMessage {
        BYTE command = 0;
        std::vector<BYTE> value;
    };
    // How many received COM-PORT messages are kept until taken; older ones are dropped.
    static constexpr std::size_t kMaxKeptMessages = 64;

    explicit CTelnetCodec(Role role);
    CTelnetCodec(const CTelnetCodec&) = delete;
    CTelnetCodec& operator=(const CTelnetCodec&) = delete;
    ~CTelnetCodec();

    // Queues the opening negotiation (the client asks for COM-PORT-OPTION and binary mode
    // both ways; the server offers binary mode).
    void Start();
    // Decodes `count` bytes from the peer, appending the payload to `payload`.
    void Decode(const BYTE* bytes, std::size_t count, std::vector<BYTE>& payload);
    // Queues `count` payload bytes for the peer.
    void Encode(const BYTE* bytes, std::size_t count);
    // Queues a COM-PORT-OPTION sub-negotiation.
    void SendComPort(BYTE command, const std::vector<BYTE>& value);

    // Bytes queued for the peer since the last call, appended to `out`.
    void TakeOutput(std::vector<BYTE>& out);
    bool HasOutput() const { return !m_output.empty(); }
    // COM-PORT messages received since the last call, oldest first.
    std::vector<ComPortMessage> TakeComPortMessages();
    ComPortState GetComPortState() const { return m_comPortState; }
    // Number of malformed or unsupported sequences skipped so far.
    std::size_t ProtocolErrors() const { return m_protocolErrors; }

private:
    // Where the refusal watch stands in the byte stream (see WatchForRefusal).
    enum class Scan : BYTE { Data, Command, Option, Refusal, Sub, SubCommand };

    static void OnEvent(telnet_t* telnet, void* event, void* user);
    void Handle(void* event);
    void WatchForRefusal(const BYTE* bytes, std::size_t count);

    Role m_role;
    telnet_t* m_telnet = nullptr;
    std::vector<BYTE> m_output;
    std::vector<BYTE>* m_payload = nullptr; // set while Decode runs
    std::deque<ComPortMessage> m_messages;
    ComPortState m_comPortState = ComPortState::Pending;
    std::size_t m_protocolErrors = 0;
    Scan m_scan = Scan::Data;
};
