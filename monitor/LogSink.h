#pragma once
// Where the engine writes its log file lines: the log file writer (CLogFileSink), or a
// recording fake in tests.

#include <string>
#include <string_view>

namespace monitor {

// Results of Write, as the log file writer gives them.
inline constexpr int kLogWriteOk = 0;
inline constexpr int kLogWriteFailed = -1;
inline constexpr int kLogExcelOverflow = -2; // CSV line limit passed; every later write says so

// Called on the user-interface thread.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    // Appends text-table text (lines separated by '|'); the writer converts it for CSV.
    // kLogWriteOk, kLogWriteFailed or kLogExcelOverflow.
    virtual int Write(std::string_view text) = 0;
    // Makes everything written so far reach the file. A writer may hold lines back until
    // then; the engine calls it at the end of each receive tick and of every single
    // operation that wrote. Same results as Write.
    virtual int Flush() = 0;
    virtual bool IsOpen() const = 0;
    // Folder and file name, for messages.
    virtual std::string Location() const = 0;
};

} // namespace monitor
