#pragma once
// Helpers shared by the tests of the sending logic: frames as byte vectors.

#include "linkwell/BasicTelegram.h"

#include <vector>

namespace sendingtest {

using Bytes = std::vector<BYTE>;

// The m_length + 3 frame bytes of a built telegram.
inline Bytes FrameOf(const TelegramStructure::BasicTelegram& t) {
    return Bytes(t.m_serialTelegram, t.m_serialTelegram + t.m_length + 3);
}

// A received command answer (kind 4) with 9 data bytes (the given ones, then zeros), as the
// receiving thread hands it over: frame, length and result code set, not yet decoded.
inline TelegramStructure::BasicTelegram Answer(BYTE org, const Bytes& data) {
    TelegramStructure::BasicTelegram t;
    Bytes frame{0xA5, 0x5A, 0x8B, org};
    for (size_t i = 0; i < 9; ++i)
        frame.push_back(i < data.size() ? data[i] : BYTE{0});
    unsigned sum = 0;
    for (size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(static_cast<BYTE>(sum));
    for (size_t i = 0; i < frame.size(); ++i)
        t.m_serialTelegram[i] = frame[i];
    t.m_length = 11;
    t.m_org = org;
    t.m_kind = TelegramStructure::KIND_RCT;
    t.m_errorCode = TelegramStructure::RESULT_OK;
    return t;
}

} // namespace sendingtest
