#pragma once
// Helpers for building frames in tests.

#include "linkwell/BasicTelegram.h"

#include <initializer_list>
#include <vector>

namespace testutil {

// Copies `bytes` into the telegram's frame and sets m_length from the header byte.
inline void loadFrame(TelegramStructure::BasicTelegram& t, std::initializer_list<BYTE> bytes) {
    int i = 0;
    for (BYTE b : bytes)
        t.m_serialTelegram[i++] = b;
    t.m_length = t.m_serialTelegram[2] & 0x1F;
}

// A received radio frame (kind 0, L = 11) with a correct checksum.
inline std::vector<BYTE> radioFrame(BYTE org, std::initializer_list<BYTE> body8, BYTE status) {
    // Room for the whole frame first: growing the four header bytes made GCC 12's
    // optimiser see a copy beyond them (-Warray-bounds) that never happens.
    std::vector<BYTE> f;
    f.reserve(4 + body8.size() + 2);
    f.assign({0xA5, 0x5A, 0x0B, org});
    f.insert(f.end(), body8);
    f.push_back(status);
    unsigned sum = 0;
    for (size_t i = 2; i < f.size(); ++i)
        sum += f[i];
    f.push_back(static_cast<BYTE>(sum));
    return f;
}

inline void loadFrame(TelegramStructure::BasicTelegram& t, const std::vector<BYTE>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        t.m_serialTelegram[i] = bytes[i];
    t.m_length = t.m_serialTelegram[2] & 0x1F;
}

inline std::vector<BYTE> frameBytes(const TelegramStructure::BasicTelegram& t) {
    return {t.m_serialTelegram, t.m_serialTelegram + t.m_length + 3};
}

} // namespace testutil
