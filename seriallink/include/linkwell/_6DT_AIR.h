#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/_6DT_telegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// 6DT telegram as sent on air (type code 0xD6, L = 11): type, m_dataByte5..0, the low 16
// bits of the ID, status, check byte (CRC-8 when m_checkType is CRC, else the 8-bit sum).
// The encoder reads the fields of _6DT_telegram, m_org and m_id and leaves them unchanged.
// Not synchronised.
class LINKWELL_EXPORT _6DT_AIR : public _6DT_telegram, public BasicTelegram_AIR {
public:
    _6DT_AIR();
    _6DT_AIR(const _6DT_AIR&) = default;
    _6DT_AIR& operator=(const _6DT_AIR&) = default;
    ~_6DT_AIR() override;

    // Zeroes every field and the frame; m_org 0xD6, m_length 11, m_kind 7, header written.
    void clearVar() override;
    // Always TRUE.
    BOOL EncapsulateTRTFree();
};

} // namespace TelegramStructure
