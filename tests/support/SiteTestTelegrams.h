#pragma once
// Telegrams as the receiving thread hands them on, for the site tests.

#include "linkwell/BasicTelegram.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <time.h>

namespace site {

// Local time in a fixed zone for the tests, independent of the machine's (a POSIX rule,
// so that no time zone database is needed).
inline void UseTimeZone(const char* rule = "CET-1CEST,M3.5.0,M10.5.0/3") {
    ::setenv("TZ", rule, 1);
    ::tzset();
}

inline SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second, int millis) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(millis);
    return t;
}

// A frame read from the module: sync bytes, header with `kind` and the body's length, ORG,
// body, checksum (right unless `breakChecksum`), decoded as the receiving thread does.
inline TelegramStructure::BasicTelegram Received(int kind, BYTE org, std::vector<BYTE> body,
                                                 const SYSTEMTIME& time,
                                                 bool breakChecksum = false) {
    TelegramStructure::BasicTelegram t;
    const BYTE length = static_cast<BYTE>(body.size() + 2); // ORG, body, checksum
    std::vector<BYTE> frame{0xA5, 0x5A, static_cast<BYTE>(kind << 5 | length), org};
    frame.insert(frame.end(), body.begin(), body.end());
    unsigned sum = 0;
    for (size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(static_cast<BYTE>(sum + (breakChecksum ? 1 : 0)));
    for (size_t i = 0; i < frame.size(); ++i)
        t.m_serialTelegram[i] = frame[i];
    t.m_length = length;
    t.m_time = time;
    t.m_errorCode = TelegramStructure::RESULT_OK;
    if (kind == TelegramStructure::KIND_RCT)
        t.decapsulateRCT(nullptr, nullptr);
    else
        t.decapsulateRRT();
    return t;
}

// A four-byte sensor telegram of `id` as received.
inline TelegramStructure::BasicTelegram Sensor(DWORD id, DWORD data, const SYSTEMTIME& time,
                                               BYTE status = 0x00) {
    return Received(0, TelegramStructure::ORG_4BS,
                    {static_cast<BYTE>(data >> 24), static_cast<BYTE>(data >> 16),
                     static_cast<BYTE>(data >> 8), static_cast<BYTE>(data),
                     static_cast<BYTE>(id >> 24), static_cast<BYTE>(id >> 16),
                     static_cast<BYTE>(id >> 8), static_cast<BYTE>(id), status},
                    time);
}

} // namespace site
