#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/CREC_telegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// CREC telegram as sent on air (type code 0xA3, L = 8): type, one data byte, 32-bit ID,
// status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum). The encoder
// reads the fields of CREC_telegram, m_org and m_id and leaves them unchanged. Not
// synchronised.
class LINKWELL_EXPORT CREC_AIR : public CREC_telegram, public BasicTelegram_AIR {
public:
    CREC_AIR();
    CREC_AIR(const CREC_AIR&) = default;
    CREC_AIR& operator=(const CREC_AIR&) = default;
    ~CREC_AIR() override;

    // Zeroes every field and the frame; m_org 0xA3, m_length 8, m_kind 7, header written.
    void clearVar() override;
    // Data byte from m_rockerID, m_upDown, m_energyBow, m_storeRecall. Always TRUE.
    BOOL EncapsulateTRTFree();
};

} // namespace TelegramStructure
