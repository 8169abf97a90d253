/*
 * Builds an air-format system telegram of type 0xA4 and length 11 through the long-telegram
 * helper. It takes four data bytes, byte 3 first, and a status of check type in bit 7 with the
 * repeater count in the low bits.
 */
#include "linkwell/SYS_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xA4;
constexpr BYTE AIR_LENGTH = 11;

} // namespace

SYS_AIR::SYS_AIR() {
    SYS_AIR::clearVar();
}

SYS_AIR::~SYS_AIR() = default;

void SYS_AIR::clearVar() {
    m_dataByte3 = 0;
    m_dataByte2 = 0;
    m_dataByte1 = 0;
    m_dataByte0 = 0;
    m_checkType = 0;
    m_repeaterCount = 0;
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL SYS_AIR::EncapsulateTRTFree() {
    const BYTE data[] = {m_dataByte3, m_dataByte2, m_dataByte1, m_dataByte0};
    const auto status = static_cast<BYTE>(m_checkType << 7 | m_repeaterCount);
    buildLongTelegram(AIR_LENGTH, data, 4, 4, status, m_checkType);
    return TRUE;
}

} // namespace TelegramStructure
