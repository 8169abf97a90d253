/*
 * Builds the air frame of a short-ID telegram, packing ORG with either button count and energy bit
 * or one nibble of free data into the byte given to buildShort20BitId.
 */
#include "linkwell/U1S_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 1;
constexpr BYTE AIR_LENGTH = 4;

} // namespace

U1S_AIR::U1S_AIR() {
    U1S_AIR::clearVar();
}

U1S_AIR::~U1S_AIR() = default;

void U1S_AIR::clearVar() {
    m_buttonCount = 0;
    m_energyBow = 0;
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL U1S_AIR::EncapsulateTRTFree() {
    // Example: org 5, button count 2, energy bit 1 gives 0x50 | 0x04 | 0x01 = 0x55.
    buildShort20BitId(static_cast<BYTE>(m_org << 4 | m_buttonCount << 1 | m_energyBow));
    return TRUE;
}

BOOL U1S_AIR::EncapsulateTRTFreeData() {
    BYTE first = 0;
    BYTE second = 0;
    splitFreeData(first, second);
    if (second != 0) {
        // The second nibble would land on ID bits 19..16.
        SetError(ERR_TOO_MANY_DATA);
        return FALSE;
    }
    buildShort20BitId(static_cast<BYTE>(m_org << 4 | first));
    return TRUE;
}

} // namespace TelegramStructure
