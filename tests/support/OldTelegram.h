#pragma once
// A received telegram for the time-limit tests of the window.

#include "linkwell/BasicTelegram.h"

namespace monitortest {

// A radio telegram of `id` received long ago, so that any time limit is already exceeded.
inline TelegramStructure::BasicTelegram OldTelegram(DWORD id) {
    TelegramStructure::BasicTelegram telegram;
    telegram.m_kind = 0;
    telegram.m_length = 11;
    telegram.m_org = 0x07;
    telegram.m_errorCode = TelegramStructure::RESULT_OK;
    telegram.m_id = id;
    telegram.m_time.wYear = 2020;
    telegram.m_time.wMonth = 3;
    telegram.m_time.wDay = 14;
    telegram.m_time.wHour = 12;
    return telegram;
}

} // namespace monitortest
