/*
 * Builds the status text from an SStatusValues snapshot and wraps it in the terminal escapes that
 * overwrite the previous line.
 */
#include "logger/StatusLine.h"

namespace logger {

std::string CStatusLine::Format(const SStatusValues& v) {
    // The percent is an integer rounded down: 12 of 10000 gives 0, and a zero limit shows 0%
    // instead of dividing by zero.
    const std::uint64_t percent = v.bufferLimit == 0 ? 0 : v.bufferFill * 100 / v.bufferLimit;
    std::string text =
        "Telegrams: " + std::to_string(v.telegrams) + "  Senders: " + std::to_string(v.senders) +
        "  Errors: " + std::to_string(v.errors) + "  RBuf: " + std::to_string(v.bufferFill) + "/" +
        std::to_string(v.bufferLimit) + " (" + std::to_string(percent) + "%)";
    if (v.portLost)
        text += "  PORT LOST, reconnecting";
    if (v.publishing) {
        text += "  MQTT: " + std::to_string(v.published) + " sent, " + std::to_string(v.dropped) +
                " dropped, " + std::to_string(v.queued) + " queued";
        if (!v.brokerConnected)
            text += ", BROKER AWAY";
    }
    return text;
}

std::string CStatusLine::Redraw(const SStatusValues& values) {
    std::string text = "\r";
    text += Format(values);
    // Erases whatever is left of a longer earlier line.
    text += "\x1b[K";
    return text;
}

std::string CStatusLine::Erase() {
    return "\r\x1b[K";
}

} // namespace logger
