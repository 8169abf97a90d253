#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/_4BS_telegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Four-byte sensor telegram as sent on air (type code 0xA5, L = 11): type, DATA_BYTE3..0,
// 32-bit ID, status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum). The
// encoders read the fields of _4BS_telegram, m_org and m_id and leave them unchanged;
// calling one twice gives the same bytes. Not synchronised.
class LINKWELL_EXPORT _4BS_AIR : public _4BS_telegram, public BasicTelegram_AIR {
public:
    _4BS_AIR();
    _4BS_AIR(const _4BS_AIR&) = default;
    _4BS_AIR& operator=(const _4BS_AIR&) = default;
    ~_4BS_AIR() override;

    // Zeroes every field and the frame; m_org 0xA5, m_length 11, m_kind 7, header written.
    void clearVar() override;
    // Writes ID (positions 8..11), status (12) and check byte (13) after data bytes that
    // are already in place.
    void AddIDStatus();
    // m_senderType not 0: m_dataByte3..1 and the free bits in DATA_BYTE0; otherwise the
    // sensor form. Always TRUE.
    BOOL EncapsulateTRTFree();
    // Sensor form: m_dataByte3..1, then m_learnBit and m_db0Bit2..0 in DATA_BYTE0. Always
    // TRUE.
    BOOL EncapsulateRadioTelegramSNV71();
    // Alarm form: m_alarmByte3..1, then m_alarmBit3 in bit 3 of DATA_BYTE0. Always TRUE.
    BOOL EncapsulateRadioTelegramAlarmMessage();

private:
    BOOL encapsulateWithData(BYTE byte3, BYTE byte2, BYTE byte1, BYTE byte0);
};

} // namespace TelegramStructure
