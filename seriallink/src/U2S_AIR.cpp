/*
 * Builds the six-byte air frame of type 5 for this telegram kind. clearVar zeroes the button
 * fields and resets the frame. Both encapsulate paths put the org in the high nibble of one byte
 * and hand that byte to buildShort32BitId.
 */
#include "linkwell/U2S_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 5;
constexpr BYTE AIR_LENGTH = 6;

} // namespace

U2S_AIR::U2S_AIR() {
    U2S_AIR::clearVar();
}

U2S_AIR::~U2S_AIR() = default;

void U2S_AIR::clearVar() {
    m_buttonCount = 0;
    m_energyBow = 0;
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL U2S_AIR::EncapsulateTRTFree() {
    return EncapsulateTRTFreeKBX62();
}

BOOL U2S_AIR::EncapsulateTRTFreeKBX62() {
    // The org takes bits 4–7, the button count starts at bit 1 and the energy bow is bit 0; for
    // example org 5, count 2 and bow 1 give 0x55.
    buildShort32BitId(static_cast<BYTE>(m_org << 4 | m_buttonCount << 1 | m_energyBow), 0);
    return TRUE;
}

BOOL U2S_AIR::EncapsulateTRTFreeData() {
    BYTE first = 0;
    BYTE second = 0;
    splitFreeData(first, second);
    buildShort32BitId(static_cast<BYTE>(m_org << 4 | first), second);
    return TRUE;
}

} // namespace TelegramStructure
