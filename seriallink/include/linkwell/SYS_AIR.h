#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// System telegram as sent on air (type code 0xA4, L = 11): type, four data bytes, 32-bit
// ID, status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum). The named
// constants are values for the data bytes. The encoder reads the fields, m_org and m_id
// and leaves them unchanged. Not synchronised.
class LINKWELL_EXPORT SYS_AIR : public BasicTelegram_AIR {
public:
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;
    // Application areas.
    static constexpr BYTE BUILDING_INSTALATION = 1;
    static constexpr BYTE AUTOMOVIL = 2;
    static constexpr BYTE INDUSTRIAL_AUTOMOTION = 3;
    static constexpr BYTE MEDICAL_APPLICATION = 4;
    // Device kinds.
    static constexpr BYTE RECEIVER_830MHZ = 1;
    static constexpr BYTE SENDER_830MHZ = 2;
    static constexpr BYTE REPEATER_830MHZ = 3;
    static constexpr BYTE QRV3X = 1;
    // Commands.
    static constexpr BYTE REMOTE_LEARN_PROCEDURE = 1;
    static constexpr BYTE NEXT_CHANNEL = 2;
    static constexpr BYTE RECEIVER_SELECT_BIT0 = 3;
    static constexpr BYTE RECEIVER_SELECT_BIT1 = 4;
    static constexpr BYTE CANCEL = 5;
    static constexpr BYTE _TRACE_ON = 6;
    static constexpr BYTE LOG_MEMORY_CLEAR = 7;

    BYTE m_dataByte3 = 0; // first data byte on air (position 4)
    BYTE m_dataByte2 = 0;
    BYTE m_dataByte1 = 0;
    BYTE m_dataByte0 = 0;     // last data byte on air (position 7)
    BYTE m_checkType = 0;     // status bit 7: CHECKSUM or CRC
    BYTE m_repeaterCount = 0; // status bits 3..0

    SYS_AIR();
    SYS_AIR(const SYS_AIR&) = default;
    SYS_AIR& operator=(const SYS_AIR&) = default;
    ~SYS_AIR() override;

    // Zeroes every field and the frame; m_org 0xA4, m_length 11, m_kind 7, header written.
    void clearVar() override;
    // Always TRUE.
    BOOL EncapsulateTRTFree();
};

} // namespace TelegramStructure
