/*
 * Wraps a telegram source, counts each telegram it hands out, and refuses further takes once the
 * limit is reached.
 */
#include "monitor/CountingTelegramSource.h"

namespace monitor {

bool CCountingTelegramSource::Take(TelegramStructure::BasicTelegram& out, UINT& count) {
    if (LimitReached()) {
        count = 0;
        return false;
    }
    const bool got = m_inner.Take(out, count);
    if (got)
        ++m_taken;
    return got;
}

} // namespace monitor
