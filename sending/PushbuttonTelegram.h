#pragma once

#include "linkwell/RPS_telegram.h"
#include "linkwell/Types.h"

namespace sending {

// The controls of the pushbutton dialog that make up one telegram.
struct SPushbuttonInput {
    DWORD senderId = 0;
    bool a0 = false;                // "AO": rocker A, upper
    bool b0 = false;                // "BO": rocker B, upper
    bool a1 = false;                // "AI": rocker A, lower
    bool b1 = false;                // "BI": rocker B, lower
    bool unassignedRelease = false; // release as an unassigned message
    bool pushed = false;            // the state of "Push" after the click: held down
};

// The switch telegram of a pushbutton transmitter (RPS, product type KBX6x). Stateless.
class CPushbuttonTelegram {
public:
    // Clears `telegram`, fills its fields from `input` and frames it (kind 3).
    static BOOL Build(const SPushbuttonInput& input, TelegramStructure::RPS_telegram& telegram);
    // Caption of the push button: the next action.
    static const char* PushCaption(bool pushed) { return pushed ? "Release" : "Push"; }
};

} // namespace sending
