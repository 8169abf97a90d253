/*
 * Builds the short air telegram of type 6. clearVar zeroes the rocker fields and resets the frame.
 * Each encapsulate method packs either the rocker fields or the free data into two bytes and hands
 * them to buildShort32BitId.
 */
#include "linkwell/T2S_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 6;
constexpr BYTE AIR_LENGTH = 6;

} // namespace

T2S_AIR::T2S_AIR() {
    T2S_AIR::clearVar();
}

T2S_AIR::~T2S_AIR() = default;

void T2S_AIR::clearVar() {
    m_rockerID = 0;
    m_upDown = 0;
    m_secondRockerID = 0;
    m_secondUpDown = 0;
    m_energyBow = 0;
    m_secondAction = 0;
    m_typeNibble = AIR_TYPE;
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL T2S_AIR::EncapsulateTRTFree() {
    // Example: type 6, rocker 2, up 1 and energy bow 1 give 0x60 | 0x08 | 0x02 | 0x01 = 0x6B.
    const auto first =
        static_cast<BYTE>(m_typeNibble << 4 | m_rockerID << 2 | m_upDown << 1 | m_energyBow);
    const auto second =
        static_cast<BYTE>(m_secondRockerID << 2 | m_secondUpDown << 1 | m_secondAction);
    buildShort32BitId(first, second);
    return TRUE;
}

BOOL T2S_AIR::EncapsulateTRTFreeData() {
    BYTE first = 0;
    BYTE second = 0;
    splitFreeData(first, second);
    buildShort32BitId(static_cast<BYTE>(m_typeNibble << 4 | first), second);
    return TRUE;
}

} // namespace TelegramStructure
