/*
 * Wraps libtelnet as a client or a server for a serial port carried over telnet with the
 * COM-PORT-OPTION. Incoming bytes go through Decode, whose library events fill the caller's
 * payload vector, queue sub-negotiation messages and settle the option's state. Everything to
 * transmit, from Start, Encode, SendComPort or the library's own replies, collects in m_output
 * until TakeOutput drains it.
 */
#include "linkwell/TelnetCodec.h"

#include <libtelnet.h>

#include <iterator>
#include <new>

namespace {

// What each end is willing to do. Options missing here are refused when the peer asks.
const telnet_telopt_t kClientOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {comport::kOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};
const telnet_telopt_t kServerOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {comport::kOption, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

CTelnetCodec::CTelnetCodec(Role role) : m_role(role) {
    m_telnet = telnet_init(
        role == Role::Client ? kClientOptions : kServerOptions,
        [](telnet_t* telnet, telnet_event_t* event, void* user) { OnEvent(telnet, event, user); },
        0, this);
    if (m_telnet == nullptr)
        throw std::bad_alloc();
}

CTelnetCodec::~CTelnetCodec() {
    telnet_free(m_telnet);
}

void CTelnetCodec::OnEvent(telnet_t*, void* event, void* user) {
    static_cast<CTelnetCodec*>(user)->Handle(event);
}

void CTelnetCodec::Handle(void* raw) {
    const auto* event = static_cast<const telnet_event_t*>(raw);
    switch (event->type) {
    case TELNET_EV_DATA:
        // Payload exists only while Decode has set m_payload; data events at any other moment are
        // dropped.
        if (m_payload != nullptr) {
            const auto* bytes = reinterpret_cast<const BYTE*>(event->data.buffer);
            m_payload->insert(m_payload->end(), bytes, bytes + event->data.size);
        }
        break;
    case TELNET_EV_SEND: {
        const auto* bytes = reinterpret_cast<const BYTE*>(event->data.buffer);
        m_output.insert(m_output.end(), bytes, bytes + event->data.size);
        break;
    }
    case TELNET_EV_DO:
        // The client offered WILL, so DO from the peer settles the option as accepted and DONT as
        // refused; the server reads WILL and WONT the same way.
        if (m_role == Role::Client && event->neg.telopt == comport::kOption)
            m_comPortState = ComPortState::Accepted;
        break;
    case TELNET_EV_DONT:
        if (m_role == Role::Client && event->neg.telopt == comport::kOption)
            m_comPortState = ComPortState::Refused;
        break;
    case TELNET_EV_WILL:
        if (m_role == Role::Server && event->neg.telopt == comport::kOption)
            m_comPortState = ComPortState::Accepted;
        break;
    case TELNET_EV_WONT:
        if (m_role == Role::Server && event->neg.telopt == comport::kOption)
            m_comPortState = ComPortState::Refused;
        break;
    case TELNET_EV_SUBNEGOTIATION:
        // The first byte is the command and the rest its value; an empty sub-negotiation is
        // ignored, and at kMaxKeptMessages the oldest message makes room for the newest.
        if (event->sub.telopt == comport::kOption && event->sub.size > 0) {
            const auto* bytes = reinterpret_cast<const BYTE*>(event->sub.buffer);
            ComPortMessage message;
            message.command = bytes[0];
            message.value.assign(bytes + 1, bytes + event->sub.size);
            if (m_messages.size() == kMaxKeptMessages)
                m_messages.pop_front();
            m_messages.push_back(std::move(message));
        }
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        ++m_protocolErrors;
        break;
    default:
        break;
    }
}

void CTelnetCodec::Start() {
    if (m_role == Role::Client) {
        // These requests only queue in m_output and reach the wire after TakeOutput.
        telnet_negotiate(m_telnet, TELNET_WILL, comport::kOption);
        telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_BINARY);
    }
    telnet_negotiate(m_telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
}

// The option library answers a refusal of an option we asked for without telling us, so a
// client that waits for the COM-PORT-OPTION would only notice by running out of time. This
// watch follows the stream just far enough to see "IAC DONT COM-PORT-OPTION" outside a
// sub-negotiation, until the option is settled.
void CTelnetCodec::WatchForRefusal(const BYTE* bytes, std::size_t count) {
    constexpr BYTE iac = TELNET_IAC;
    for (std::size_t i = 0; i < count && m_comPortState == ComPortState::Pending; ++i) {
        const BYTE b = bytes[i];
        switch (m_scan) {
        case Scan::Data:
            m_scan = b == iac ? Scan::Command : Scan::Data;
            break;
        case Scan::Command:
            // Tracking the sub-negotiation keeps an IAC DONT inside its data from counting as a
            // refusal.
            if (b == TELNET_SB)
                m_scan = Scan::Sub;
            else if (b == TELNET_DONT)
                m_scan = Scan::Refusal;
            else if (b == TELNET_WILL || b == TELNET_WONT || b == TELNET_DO)
                m_scan = Scan::Option;
            else
                m_scan = Scan::Data;
            break;
        case Scan::Refusal:
            // Example: IAC, DONT, option code walks Data, Command, Refusal and settles Refused;
            // m_scan is kept between calls, so a sequence split over two Decode calls is still
            // seen.
            if (b == comport::kOption)
                m_comPortState = ComPortState::Refused;
            m_scan = Scan::Data;
            break;
        case Scan::Option:
            m_scan = Scan::Data;
            break;
        case Scan::Sub:
            m_scan = b == iac ? Scan::SubCommand : Scan::Sub;
            break;
        case Scan::SubCommand:
            m_scan = b == TELNET_SE ? Scan::Data : Scan::Sub;
            break;
        }
    }
}

void CTelnetCodec::Decode(const BYTE* bytes, std::size_t count, std::vector<BYTE>& payload) {
    if (count == 0)
        return;
    if (m_role == Role::Client && m_comPortState == ComPortState::Pending)
        WatchForRefusal(bytes, count);
    // Payload is appended to the caller's vector, and the pointer is cleared afterwards so later
    // events cannot write through it.
    m_payload = &payload;
    telnet_recv(m_telnet, reinterpret_cast<const char*>(bytes), count);
    m_payload = nullptr;
}

void CTelnetCodec::Encode(const BYTE* bytes, std::size_t count) {
    if (count == 0)
        return;
    telnet_send(m_telnet, reinterpret_cast<const char*>(bytes), count);
}

void CTelnetCodec::SendComPort(BYTE command, const std::vector<BYTE>& value) {
    std::vector<char> body;
    // Example: command 1 with a four-byte value gives a five-byte body, framed by the library as
    // IAC SB, option, body, IAC SE.
    body.reserve(value.size() + 1);
    body.push_back(static_cast<char>(command));
    body.insert(body.end(), value.begin(), value.end());
    telnet_subnegotiation(m_telnet, comport::kOption, body.data(), body.size());
}

void CTelnetCodec::TakeOutput(std::vector<BYTE>& out) {
    out.insert(out.end(), m_output.begin(), m_output.end());
    m_output.clear();
}

std::vector<CTelnetCodec::ComPortMessage> CTelnetCodec::TakeComPortMessages() {
    std::vector<ComPortMessage> taken(std::make_move_iterator(m_messages.begin()),
                                      std::make_move_iterator(m_messages.end()));
    m_messages.clear();
    return taken;
}
