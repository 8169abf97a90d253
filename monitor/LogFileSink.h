#pragma once

#include "monitor/LogFile.h"
#include "monitor/LogSink.h"

namespace monitor {

// The engine's lines go to the log file writer, buffered until Flush. Keeps a reference to
// the writer, which must outlive it.
class CLogFileSink final : public ILogSink {
public:
    explicit CLogFileSink(CLogFile& file) : m_file(file) {}

    int Write(std::string_view text) override;
    int Flush() override;
    bool IsOpen() const override { return m_file.IsOpen(); }
    std::string Location() const override { return m_file.GetFolder() + m_file.GetFileName(); }

private:
    CLogFile& m_file;
};

} // namespace monitor
