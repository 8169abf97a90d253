#pragma once
// The three report texts of the monitor: the short error summary (log file at each
// disconnect, and inside the statistics summary), the statistics summary (statistics file,
// and log file at program close) and the error report shown on request.

#include "monitor/ReceiveErrorCounters.h"
#include "monitor/StatLines.h"

#include <span>
#include <string>

namespace monitor {

struct StatSummaryInput {
    std::string programName = kProgramName;
    std::string logFolder; // with its trailing separator, as the log writer keeps it
    std::string logFileName;
    double lineCounter = 0;          // the view's log line counter
    SYSTEMTIME lastReception{};      // reception time of the last telegram counted
    DWORD statFlags = 0;             // the view's flags (CStatLines::ViewFlags)
    std::span<const StatLine> lines; // the statistics window, top to bottom
};

// Stateless text builders.
class CStatisticsReport {
public:
    static std::string BuildErrorSummary(const ReceiveErrorCounters& counters, DWORD statFlags,
                                         bool withCounters, bool withFlags);
    static std::string BuildStatSummary(const StatSummaryInput& input);
    static std::string BuildErrorReport(const ReceiveErrorCounters& counters, DWORD statFlags,
                                        bool excelOverflow, bool logWriteError);

    // Written to the log file when the statistics are cleared.
    static constexpr const char* kClearedText = "\nCleared all statistical information!\n";
};

} // namespace monitor
