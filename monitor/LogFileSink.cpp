#include "monitor/LogFileSink.h"

namespace monitor {

// Lines stay in the writer's buffer until the engine flushes at the end of its operation,
// so a receive tick costs one file write instead of one per line.
int CLogFileSink::Write(std::string_view text) {
    return m_file.Append(text);
}

int CLogFileSink::Flush() {
    return m_file.Flush();
}

} // namespace monitor
