#pragma once
// One line of the log window as the engine decides it: the texts of the named columns and
// of the raw frame byte columns, the colour, whether it also goes to the log file, and the
// text line for the log file.

#include "linkwell/Types.h"

#include <array>
#include <string>
#include <vector>

namespace monitor {

inline constexpr int kLogNamedColumnCount = 13;
// Raw byte columns "B-0" to "B-31" of the list; a row may carry more raw cells (a broken
// frame of up to 35 bytes), which have no column and are not shown.
inline constexpr int kLogRawColumnCount = 32;

enum LogColumn : int {
    LOG_COL_NR = 0,
    LOG_COL_TYPE = 1,
    LOG_COL_CHOICE = 2,
    LOG_COL_PRODTYPE = 3,
    LOG_COL_DATA = 4,
    LOG_COL_ID = 5,
    LOG_COL_DIFTIME = 6,
    LOG_COL_NUMSUBTEL = 7,
    LOG_COL_TIME = 8,
    LOG_COL_DATE = 9,
    LOG_COL_STATUS = 10,
    LOG_COL_MEAN = 11,
    LOG_COL_DEVIATION = 12,
};

struct LogListColumn {
    const char* title;
    const char* toolTip;
};

// Titles and tool tips of the named columns, in column order.
extern const std::array<LogListColumn, kLogNamedColumnCount> kLogListColumns;

// Line colours, 0x00BBGGRR.
inline constexpr DWORD kLogColourWhite = 0xFFFFFF;
inline constexpr DWORD kLogColourYellow = 0xD2FAFA;
inline constexpr DWORD kLogColourViolet = 0xD8BFD8; // overflowed statistics, checksum errors
inline constexpr DWORD kLogColourCommand = 0xDAD1B8;
inline constexpr DWORD kLogColourError = 0x0000FF;
inline constexpr DWORD kLogColourInfo = 0x70FFCA;

struct LogRow {
    std::array<std::string, kLogNamedColumnCount> cells; // by LogColumn
    std::vector<std::string> raw;                        // raw[i] belongs to frame byte i
    DWORD colour = kLogColourWhite;
    bool writeToFile = false;
    // The log file text in text-table form (the writer converts it for CSV); empty when
    // the row is not written.
    std::string fileLine;
    // The receiver that heard the telegram, on a port that relays several receivers (a
    // site); empty otherwise, and then the list shows no receiver column for it.
    std::string receiver;
    // The list should scroll to this row (decided by the engine from the autoscroll
    // setting and the row's position).
    bool scrollIntoView = false;

    // Empties every text, keeping the allocated room for the next row.
    void Clear();
};

} // namespace monitor
