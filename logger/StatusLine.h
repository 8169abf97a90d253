#pragma once
// The logger's live one-line status on a terminal: telegrams, senders, receive errors and
// the fill of the receive buffer, redrawn in place.

#include <cstdint>
#include <string>

namespace logger {

struct SStatusValues {
    std::uint64_t telegrams = 0; // received, errors included
    std::uint64_t senders = 0;   // distinct sender IDs among the statistics entries
    std::uint64_t errors = 0;    // receive error sum, as in the window's "Errors:"
    std::uint64_t bufferFill = 0;
    std::uint64_t bufferLimit = 0;
    bool portLost = false;
    // Publishing to a site (--mqtt): telegrams handed to the broker connection, dropped
    // because the outbound queue was full, and waiting for the broker's acknowledgement.
    bool publishing = false;
    std::uint64_t published = 0;
    std::uint64_t dropped = 0;
    std::uint64_t queued = 0;
    bool brokerConnected = false;
};

// Stateless.
class CStatusLine {
public:
    // "Telegrams: 1234  Senders: 5  Errors: 0  RBuf: 12/10000 (0%)", then
    // "  PORT LOST, reconnecting" while the port is gone; when publishing, then
    // "  MQTT: 1200 sent, 0 dropped, 3 queued" and ", BROKER AWAY" while not connected.
    static std::string Format(const SStatusValues& values);
    // The line as drawn over the previous one: carriage return, text, erase to the end of
    // the line.
    static std::string Redraw(const SStatusValues& values);
    // Removes the line (before other output or at the end).
    static std::string Erase();
};

} // namespace logger
