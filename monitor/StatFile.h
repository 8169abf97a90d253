#pragma once
// "Save Stat File As": the statistics summary appended to a text file the user chooses.

#include "monitor/MonitorDialogs.h"

#include "linkwell/Types.h"

#include <functional>
#include <string>

namespace monitor {

enum class StatFileResult {
    Written,
    OpenFailed,  // the file cannot be opened for appending
    WriteFailed, // the stream went bad while writing (disk read-only or full)
};

// Stateless; file operations block the calling thread.
class CStatFile {
public:
    static constexpr const char* kDialogFilter = "Textdataien (*.txt)|*.txt|All Files (*.*)|*.*||";

    // Suggested file name, built like a log file name: "CorvaneStat YYYY.MM.DD-hh.mm.ss.txt".
    static std::string SuggestName(const SYSTEMTIME& now);

    // Appends `text` to `path` (creating it) and flushes.
    static StatFileResult Append(const std::string& path, const std::string& text);

    // The whole command: asks for a file starting in `statFolder`, stores the chosen folder
    // back, builds the summary (after the dialog, so it reflects the statistics at that
    // moment) and appends it; errors are shown. True when written.
    static bool SaveAs(IMonitorDialogs& dialogs, std::string& statFolder, const SYSTEMTIME& now,
                       const std::function<std::string()>& buildSummary);
};

} // namespace monitor
