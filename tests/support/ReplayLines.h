#pragma once
// Replay-file lines for the module simulator in tests: 4BS frames of one sender, built by
// the simulator's own frame builder.

#include "modulesim/FrameBuilder.h"
#include "modulesim/FrameText.h"

#include <string>

namespace testutil {

// After `delayMs`, a 4BS frame of `id` with the data bytes `data` (DATA_BYTE3 on top).
inline std::string ReplayLine(int delayMs, DWORD id, DWORD data) {
    return std::to_string(delayMs) + " " +
           modulesim::hexBytes(modulesim::buildRadioFrame({0x07, data, id, 0x00})) + "\n";
}

// After `delayMs`, a 4BS frame of `id` whose third data byte is `n` (data 0x0000nn08).
inline std::string CountingLine(int delayMs, DWORD id, int n) {
    return ReplayLine(delayMs, id, static_cast<DWORD>(n) << 8 | 0x08);
}

// `count` counting frames of `id` (n = 0, 1, ...), `gapMs` apart, the first at once.
inline std::string CountingReplay(DWORD id, int count, int gapMs) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += CountingLine(n == 0 ? 0 : gapMs, id, n);
    return text;
}

} // namespace testutil
