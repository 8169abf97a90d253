#pragma once
// The status bar parts that the monitor drives: layout, first texts and tool tips. The
// front end builds the bar from this table; the engine then sets texts and icons by part.

#include <array>

namespace monitor {

inline constexpr int kStatusPartCount = 21;

enum StatusPart : int {
    STATUS_FLAGS_LABEL = 0,
    STATUS_ICON_STAT_OVERFLOW = 1, // statistics overflow or full statistics list
    STATUS_ICON_LOG_WRITE = 2,     // a log file write failed
    STATUS_ICON_EXCEL = 3,         // CSV line limit of the log file passed
    STATUS_ICON_RAW_OVERFLOW = 4,  // the library's receive buffer overflowed
    STATUS_ERRORS_LABEL = 6,
    STATUS_ERRORS = 7, // "%.7d" of the receive error sum
    STATUS_ICON_ERRORS = 8,
    STATUS_RBUF_LABEL = 10,
    STATUS_RBUF = 11, // "%.4d" of the receive buffer fill
    STATUS_START_TIME_LABEL = 13,
    STATUS_START_TIME = 14,
    STATUS_SCHEDULED_TIME_LABEL = 16,
    STATUS_SCHEDULED_TIME = 17,
    STATUS_PORT_STATE = 20, // "Port lost ..., reconnecting" / "Port back ..."; empty before
};

struct StatusBarPart {
    int rightEdge;       // pixels from the left; -1 for the rest of the bar
    const char* text;    // first text; empty for icon parts
    const char* toolTip; // empty for none
    bool icon;           // shows icon 355 (off) or 356 (on)
    bool border;
    bool startTimePart; // built only with the start-time parts (at start and when connecting)
};

inline constexpr const char* kNoTimeText = "00.00.0000 - 00:00:00";

inline constexpr std::array<StatusBarPart, kStatusPartCount> kStatusBarParts{{
    {40, "Flags:   ", "Overflow flags", false, false, false},
    {60, "", "Indicates an overflow during statistical calculation", true, true, false},
    {80, "", "There was an error while writing data to log file", true, true, false},
    {100, "",
     "Inidcates that during Excel compatible mode there was more lines than 65535 in log file "
     "written.",
     true, true, false},
    {120, "", "Indicates an overflow in RAW telegram buffer", true, true, false},
    {150, "   ", "", false, false, false},
    {190, "Errors:  ", "", false, false, false},
    {240, "0000000", "", false, true, false},
    {260, "",
     "Indicates number of errors during receiving. NOTE: Number of errors is not the number of "
     "lost telegrams!",
     true, true, false},
    {310, "   ", "", false, false, false},
    {340, "RBuf:  ", "", false, false, false},
    {370, "0000", "", false, true, false},
    {400, "   ", "", false, false, true},
    {460, "StartTime:", "", false, false, true},
    {590, kNoTimeText, "", false, true, true},
    {620, "   ", "", false, false, true},
    {700, "ScheduledTime:", "", false, false, true},
    {830, kNoTimeText, "", false, true, true},
    {920, "   ", "", false, false, false},
    {930, "", "", false, true, false},
    {-1, "", "", false, true, false},
}};

} // namespace monitor
