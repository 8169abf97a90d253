#include "monitor/LinkwellTelegramSource.h"

namespace monitor {

bool CLinkwellTelegramSource::Take(TelegramStructure::BasicTelegram& out, UINT& count) {
    // A facade without a receiver leaves the count alone: it has nothing buffered.
    count = 0;
    return m_link.GetTelegramFromBuffer(&out, &count, &m_receiver) != FALSE;
}

} // namespace monitor
