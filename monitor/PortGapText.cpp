/*
 * Formats the log-file lines and status-bar texts that mark a lost port and its return. Moment
 * supplies the full date and millisecond time used in the log lines. The status texts show only
 * the clock time. BackLine alone computes a value: the gap between the two moments, through the
 * local-time converter.
 */
#include "monitor/PortGapText.h"

#include "monitor/LineFormat.h"
#include "monitor/LocalTimeConverter.h"
#include "monitor/TimeText.h"

#include <algorithm>

namespace monitor {

namespace {

// Clock time only, for the short status-bar texts.
std::string ClockTime(const SYSTEMTIME& at) {
    std::string text;
    CTimeText::AppendClock(text, at);
    return text;
}

} // namespace

std::string CPortGapText::Moment(const SYSTEMTIME& at) {
    std::string text;
    CTimeText::AppendDayFirstDate(text, at, 4);
    text += " - ";
    CTimeText::AppendClockMs(text, at, ',');
    return text;
}

// LostLine and EndLine differ only in their closing words, so a reader can tell a reconnect
// attempt from the end of receiving.
std::string CPortGapText::LostLine(const SYSTEMTIME& at, std::string_view port) {
    return "****** Port lost at : " + Moment(at) + " (" + std::string(port) +
           "), reconnecting ******\n";
}

std::string CPortGapText::EndLine(const SYSTEMTIME& at, std::string_view port) {
    return "****** Port lost at : " + Moment(at) + " (" + std::string(port) +
           "), receiving ended ******\n";
}

std::string CPortGapText::BackLine(const SYSTEMTIME& lostAt, const SYSTEMTIME& at,
                                   std::string_view port) {
    CLocalTimeConverter converter;
    // A gap that comes out negative is printed as zero.
    const std::int64_t gap = std::max<std::int64_t>(converter.DifferenceMs(lostAt, at), 0);
    std::string text =
        "****** Port back at : " + Moment(at) + " (" + std::string(port) + "), gap: ";
    // Seconds and milliseconds are written separately, with the milliseconds padded to three
    // digits: 2345 ms reads "2.345" and 50 ms reads "0.050".
    linefmt::AppendDec(text, gap / 1000, 1);
    text += '.';
    linefmt::AppendDec(text, gap % 1000, 3);
    text += " [s] ******\n";
    return text;
}

std::string CPortGapText::LostStatus(const SYSTEMTIME& at) {
    return "Port lost " + ClockTime(at) + ", reconnecting";
}

std::string CPortGapText::BackStatus(const SYSTEMTIME& at) {
    return "Port back " + ClockTime(at);
}

} // namespace monitor
