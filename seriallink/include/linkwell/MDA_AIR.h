#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/MDA_telegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// MDA telegram as sent on air (type code 0xD3, L = 5): type, the low 16 bits of the ID,
// status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum). The encoder
// reads the fields of MDA_telegram, m_org and m_id and leaves them unchanged. Not
// synchronised.
class LINKWELL_EXPORT MDA_AIR : public MDA_telegram, public BasicTelegram_AIR {
public:
    MDA_AIR();
    MDA_AIR(const MDA_AIR&) = default;
    MDA_AIR& operator=(const MDA_AIR&) = default;
    ~MDA_AIR() override;

    // Zeroes both fields and the frame; m_org 0xD3, m_length 5, m_kind 7, header written.
    void clearVar() override;
    // Always TRUE.
    BOOL EncapsulateTRTFree();
};

} // namespace TelegramStructure
