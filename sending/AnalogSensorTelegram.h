#pragma once

#include "linkwell/Types.h"
#include "linkwell/_4BS_telegram.h"

#include <array>

namespace sending {

// The controls of the analog sensor dialog that make up one telegram.
struct SAnalogSensorInput {
    DWORD senderId = 0;
    BYTE repeaterCount = 0;
    // Channels 2, 1 and 0 as the decimal fields hold them; only the low 8 bits are sent.
    DWORD channel2 = 0;
    DWORD channel1 = 0;
    DWORD channel0 = 0;
    // "Module Code 3-0": bit 3 (the learn bit) first.
    std::array<bool, 4> moduleCode{};
};

// The four-byte sensor telegram of the analog sensor (4BS, product type SNV71). Stateless.
class CAnalogSensorTelegram {
public:
    // Fills `telegram` (cleared by the caller beforehand) and frames it (kind 3).
    static void Build(const SAnalogSensorInput& input, TelegramStructure::_4BS_telegram& telegram);
};

} // namespace sending
