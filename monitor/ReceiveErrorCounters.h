#pragma once
// The view's counters of receive errors, reset at each connect and by "Clear &All".

#include "linkwell/BasicTelegram.h"

#include <cstdint>

namespace monitor {

struct ReceiveErrorCounters {
    DWORD m_errLength = 0;   // result 601
    DWORD m_errSync = 0;     // 602
    DWORD m_errBody = 0;     // 603
    DWORD m_errOverrun = 0;  // raw buffer overflow, 607
    DWORD m_errChecksum = 0; // 604

    std::uint64_t Sum() const {
        return std::uint64_t{m_errLength} + m_errSync + m_errBody + m_errOverrun + m_errChecksum;
    }

    // Counts a receive result (601 to 604, and 607 as reported by the error notification);
    // other codes are not counted. True when counted.
    bool Count(DWORD resultCode) {
        switch (resultCode) {
        case TelegramStructure::ERR_LENGTH:
            ++m_errLength;
            return true;
        case TelegramStructure::ERR_SYNC:
            ++m_errSync;
            return true;
        case TelegramStructure::ERR_BODY:
            ++m_errBody;
            return true;
        case TelegramStructure::ERR_CHECKSUM:
            ++m_errChecksum;
            return true;
        case TelegramStructure::ERR_BUFFER_OVERFLOW:
            ++m_errOverrun;
            return true;
        default:
            return false;
        }
    }

    void Reset() { *this = ReceiveErrorCounters{}; }
};

} // namespace monitor
