#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Short "unassigned" switch telegram of a two-rocker sender (type 5, L = 6): position 3
// holds the type in its high nibble, the button-count code and the energy bow below it;
// position 4 ID bits 31..28; positions 5..8 as in T2S_AIR (ID bits 27..0, 4-bit check).
// The encoders read the fields, m_org, m_id and m_data and leave them unchanged; calling
// one twice gives the same bytes. Not synchronised.
class LINKWELL_EXPORT U2S_AIR : public BasicTelegram_AIR {
public:
    static constexpr BYTE PRESSED0 = 0;
    static constexpr BYTE PRESSED3OR4 = 3;
    static constexpr BYTE REED_CONCACT_OPEN = 6;
    static constexpr BYTE REED_CONCACT_CLOSED = 7;
    static constexpr BYTE PUSH = 1;
    static constexpr BYTE RELEASE = 0;

    BYTE m_buttonCount = 0; // position 3 bits 3..1: one of the codes above
    BYTE m_energyBow = 0;   // position 3 bit 0: PUSH or RELEASE

    U2S_AIR();
    U2S_AIR(const U2S_AIR&) = default;
    U2S_AIR& operator=(const U2S_AIR&) = default;
    ~U2S_AIR() override;

    // Zeroes every field and the frame; m_org 5, m_length 6, m_kind 7, header written.
    void clearVar() override;
    // The same telegram as EncapsulateTRTFreeKBX62.
    BOOL EncapsulateTRTFree();
    // Telegram from the fields. Always TRUE.
    BOOL EncapsulateTRTFreeKBX62();
    // Telegram from the low byte of m_data, as T2S_AIR::EncapsulateTRTFreeData (type
    // m_org). Always TRUE.
    BOOL EncapsulateTRTFreeData();
};

} // namespace TelegramStructure
