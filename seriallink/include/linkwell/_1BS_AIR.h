#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/_1BS_telegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// One-byte sensor telegram as sent on air (type code 0xD5, L = 8): type, one data byte,
// 32-bit ID, status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum). Adds
// the fields of the window and door sensor and a raw data byte. The encoders read the
// fields, m_org, m_id and m_data and leave them unchanged; calling one twice gives the
// same bytes. Not synchronised.
class LINKWELL_EXPORT _1BS_AIR : public _1BS_telegram, public BasicTelegram_AIR {
public:
    static constexpr BYTE BATTERY_LOW = 0;
    static constexpr BYTE BATTERY_OK = 1;
    static constexpr BYTE DOOR_OPEN = 0;
    static constexpr BYTE DOOR_CLOSE = 1;
    static constexpr BYTE SABOTAGE_OPEN = 0;
    static constexpr BYTE SABOTAGE_CLOSE = 1;
    static constexpr BYTE DQS50 = 1; // m_senderType of the window and door sensor

    BYTE m_battery = 0;  // data bit 2: BATTERY_LOW or BATTERY_OK
    BYTE m_door = 0;     // data bit 1: DOOR_OPEN or DOOR_CLOSE
    BYTE m_sabotage = 0; // data bit 0: SABOTAGE_OPEN or SABOTAGE_CLOSE
    BYTE m_dataByte = 0; // data byte sent as is by EncapsulateTRTFree for other senders

    _1BS_AIR();
    _1BS_AIR(const _1BS_AIR&) = default;
    _1BS_AIR& operator=(const _1BS_AIR&) = default;
    ~_1BS_AIR() override;

    // Zeroes every field, m_data and the frame; m_org 0xD5, m_length 8, m_kind 7, header
    // written.
    void clearVar() override;
    // Writes ID (positions 5..8), status (9) and check byte (10) after a data byte that is
    // already in place.
    void AddIDStatus();
    // Contact form for m_senderType SNV85, window-and-door form for DQS50, otherwise
    // m_dataByte. Always TRUE.
    BOOL EncapsulateTRTFree();
    // Contact sensor: m_learn, m_contact. Always TRUE.
    BOOL EncapsulateRadioTelegramSNV85();
    // Window and door sensor: m_battery, m_door, m_sabotage. Always TRUE.
    BOOL EncapsulateRadioTelegramDQS50();
    // The low byte of m_data as data byte, with status 0x20 (checksum, sender type 2, no
    // repeater) whatever the fields hold. Always TRUE.
    BOOL EncapsulateTRTFreeData();

private:
    BOOL encapsulateWithData(BYTE data);
};

} // namespace TelegramStructure
