#include "shell/LineSplitter.h"

void CLineSplitter::Feed(std::string_view text, const LineCallback& onLine) {
    for (const char c : text) {
        const bool secondHalfOfCrLf = m_afterCr && c == '\n';
        m_afterCr = false;
        if (secondHalfOfCrLf)
            continue;
        if (c == '\r' || c == '\n') {
            if (onLine)
                onLine(m_pending);
            m_pending.clear();
            m_afterCr = c == '\r';
        } else {
            m_pending += c;
        }
    }
}

void CLineSplitter::Finish(const LineCallback& onLine) {
    if (!m_pending.empty() && onLine)
        onLine(m_pending);
    m_pending.clear();
    m_afterCr = false;
}
