/*
 * Builds the eleven-byte air frame of type 0xA5 for 4BS telegrams. encapsulateWithData starts the
 * frame, puts the org at byte 3 and the four data bytes at 4–7, most significant first.
 * AddIDStatus then writes the header and the id, status and check from position 8. The SNV71,
 * alarm and free layouts differ only in the bytes they pass.
 */
#include "linkwell/_4BS_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xA5;
constexpr BYTE AIR_LENGTH = 11;
constexpr int ID_POSITION = 8;

} // namespace

_4BS_AIR::_4BS_AIR() {
    _4BS_AIR::clearVar();
}

_4BS_AIR::~_4BS_AIR() = default;

void _4BS_AIR::clearVar() {
    _4BS_telegram::clearVar();
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

void _4BS_AIR::AddIDStatus() {
    writeAirHeader(AIR_LENGTH);
    // Uses the same status layout as 1BS: check type in bit 7, sender type in bits 4–6 and
    // repeater count in the low nibble.
    const auto status = static_cast<BYTE>(m_checkType << 7 | m_senderType << 4 | m_repeaterCount);
    appendIdStatusCheck(ID_POSITION, 4, status, m_checkType);
}

BOOL _4BS_AIR::encapsulateWithData(BYTE byte3, BYTE byte2, BYTE byte1, BYTE byte0) {
    beginAirFrame(AIR_LENGTH);
    BYTE* f = m_serialTelegram;
    f[3] = m_org;
    f[4] = byte3;
    f[5] = byte2;
    f[6] = byte1;
    f[7] = byte0;
    AddIDStatus();
    return TRUE;
}

BOOL _4BS_AIR::EncapsulateRadioTelegramSNV71() {
    return encapsulateWithData(
        m_dataByte3, m_dataByte2, m_dataByte1,
        static_cast<BYTE>(m_learnBit << 3 | m_db0Bit2 << 2 | m_db0Bit1 << 1 | m_db0Bit0));
}

BOOL _4BS_AIR::EncapsulateRadioTelegramAlarmMessage() {
    // Only bit 3 of data byte 0 carries the alarm bit; the other bits of that byte are zero.
    return encapsulateWithData(m_alarmByte3, m_alarmByte2, m_alarmByte1,
                               static_cast<BYTE>(m_alarmBit3 << 3));
}

BOOL _4BS_AIR::EncapsulateTRTFree() {
    if (m_senderType == SNV71)
        return EncapsulateRadioTelegramSNV71();
    // Senders other than SNV71 fill byte 0 from the four free bits instead of the learn and db0
    // bits.
    return encapsulateWithData(
        m_dataByte3, m_dataByte2, m_dataByte1,
        static_cast<BYTE>(m_freeBit3 << 3 | m_freeBit2 << 2 | m_freeBit1 << 1 | m_freeBit0));
}

} // namespace TelegramStructure
