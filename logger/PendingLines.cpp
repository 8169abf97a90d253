/*
 * Lines from any thread are held under one lock up to MAX_PENDING_LINES and only counted beyond
 * that; Take empties both the lines and the count at once.
 */
#include "logger/PendingLines.h"

#include <utility>

namespace logger {

void CPendingLines::Add(const std::string& line) {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_lines.size() >= MAX_PENDING_LINES) {
        ++m_lost;
        return;
    }
    m_lines.push_back(line);
}

std::vector<std::string> CPendingLines::Take() {
    const std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> lines(m_lines.begin(), m_lines.end());
    m_lines.clear();
    // Example: 1003 Adds between two Takes give 1000 lines followed by one "3 more lines" line,
    // and exchange resets the count to zero.
    if (m_lost > 0)
        lines.push_back(std::to_string(std::exchange(m_lost, 0)) +
                        " more lines of the publisher were left out");
    return lines;
}

} // namespace logger
