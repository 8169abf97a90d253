#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/RPS_telegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Switch telegram as sent on air (type code 0xF6, L = 8): type, one data byte, 32-bit ID,
// status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum). The encoders
// read the fields of RPS_telegram, m_org and m_id and leave them unchanged; calling one
// twice gives the same bytes. Not synchronised.
class LINKWELL_EXPORT RPS_AIR : public RPS_telegram, public BasicTelegram_AIR {
public:
    RPS_AIR();
    RPS_AIR(const RPS_AIR&) = default;
    RPS_AIR& operator=(const RPS_AIR&) = default;
    ~RPS_AIR() override;

    // Zeroes every field and the frame; m_org 0xF6, m_length 8, m_kind 7, header written.
    void clearVar() override;
    // Writes ID (positions 5..8), status (9) and check byte (10) after a data byte that is
    // already in place.
    void AddIDStatus();
    // T1S form when m_messageType is NORMAL and m_senderType 0, T2S form when both are 1,
    // U1S form for an unassigned message. Always TRUE.
    BOOL EncapsulateTRTFree();
    // Single rocker: m_rockerID, m_upDown, m_energyBow. Always TRUE.
    BOOL EncapsulateRadioTelegramT1S();
    // Two rockers: the normal-message data byte of RPS_telegram. Always TRUE.
    BOOL EncapsulateRadioTelegramT2S();
    // Unassigned message: m_buttonCount, m_energyBow. Always TRUE.
    BOOL EncapsulateRadioTelegramU1S();
    // The same telegram as EncapsulateRadioTelegramU1S.
    BOOL EncapsulateRadioTelegramU2S();

private:
    BOOL encapsulateWithData(BYTE data);
};

} // namespace TelegramStructure
