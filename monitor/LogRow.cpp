/*
 * Defines the titles and tool tips of the log list's named columns, in LogColumn order, and the
 * reset that lets one LogRow object be refilled for every new line.
 */
#include "monitor/LogRow.h"

namespace monitor {

// The array length is fixed by kLogNamedColumnCount; an entry left out at the end would keep null
// title and tool tip pointers, so entries and count must change together.
const std::array<LogListColumn, kLogNamedColumnCount> kLogListColumns{{
    {"Nr.", "Number of telegrams"},
    {"Type", "Telegram type: RRT - received from air, RCT - received from transmitter, TRT - "
             "sent telegram to air, TCT - sent telegram to transmitter"},
    {"Choice (hex)", "Choice Index (calculated from RPS STATUS and CHOICE byte)"},
    {"ProdType", "Type and product name of the telegram calculated from CHOICE INDEX, STATUS "
                 "BYTE, DATA BYTE. Sign # showes that the telegram is repeated"},
    {"Data (hex)", "Data bytes (0-3)"},
    {"ID (hex)", "ID bytes (0-3)"},
    {"DifTime [s]", "Time difference between the last two telegram with the same ID and CHOICE "
                    "INDEX [s]"},
    {"NumOfSubTel", "ZPK Spec.: Number of subtelegrams"},
    {"Time", "Time"},
    {"Date", "Date"},
    {"Status (hex)", "Status byte (RESERVED|RP_COUNTER)"},
    {"MeanTimeDif [s]", "Mean value of the receiving time differences between this and the last "
                        "received telegram with the same ID and CHOICE INDEX [s]"},
    {"Deviation", "Standard Deviation of the receiving time differences between the telegrams "
                  "with the same ID and CHOICE INDEX"},
}};

void LogRow::Clear() {
    for (std::string& cell : cells)
        cell.clear();
    raw.clear();
    // Back to the same colour the member initialiser gives, so a cleared row starts like a new
    // one.
    colour = kLogColourWhite;
    writeToFile = false;
    fileLine.clear();
    receiver.clear();
    scrollIntoView = false;
}

} // namespace monitor
