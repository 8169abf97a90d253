/*
 * Builds the eleven-byte air frame of type 0xD6 from six data bytes, byte 5 first, through
 * buildLongTelegram.
 */
#include "linkwell/_6DT_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xD6;
constexpr BYTE AIR_LENGTH = 11;

} // namespace

_6DT_AIR::_6DT_AIR() {
    _6DT_AIR::clearVar();
}

_6DT_AIR::~_6DT_AIR() = default;

void _6DT_AIR::clearVar() {
    _6DT_telegram::clearVar();
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL _6DT_AIR::EncapsulateTRTFree() {
    const BYTE data[] = {m_dataByte5, m_dataByte4, m_dataByte3,
                         m_dataByte2, m_dataByte1, m_dataByte0};
    // This status has no sender type: the check type is bit 7 and the repeater count sits in the
    // low bits.
    const auto status = static_cast<BYTE>(m_checkType << 7 | m_repeaterCount);
    buildLongTelegram(AIR_LENGTH, data, 6, 2, status, m_checkType);
    return TRUE;
}

} // namespace TelegramStructure
