#pragma once

#include "linkwell/Types.h"
#include "linkwell/_1BS_telegram.h"

namespace sending {

// The controls of the contact sensor dialog that make up one telegram.
struct SContactSensorInput {
    DWORD senderId = 0;
    BYTE repeaterCount = 0;
    bool open = false;  // the contact box is set: "Opened"
    bool learn = false; // "Learn" is set: teach-in telegram
};

// The one-byte telegram of the contact sensor (1BS, product type SNV85). Stateless.
class CContactSensorTelegram {
public:
    // Fills `telegram` (cleared by the caller beforehand) and frames it (kind 3).
    static BOOL Build(const SContactSensorInput& input, TelegramStructure::_1BS_telegram& telegram);
    // Caption of the contact box.
    static const char* ContactCaption(bool open) { return open ? "Opened" : "Closed"; }
};

} // namespace sending
