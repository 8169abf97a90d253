#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Short "unassigned" switch telegram of a single-rocker sender (type 1, L = 4): position 3
// holds the type in its high nibble, the button-count code and the energy bow below it;
// positions 4..6 as in T1S_AIR (20-bit ID, 4-bit check). The encoders read the fields,
// m_org, m_id and m_data and leave them unchanged; calling one twice gives the same bytes.
// Not synchronised.
class LINKWELL_EXPORT U1S_AIR : public BasicTelegram_AIR {
public:
    static constexpr BYTE PRESSED0 = 0;
    static constexpr BYTE PRESSED2 = 1;
    static constexpr BYTE PRESSED3 = 2;
    static constexpr BYTE PRESSED4 = 3;
    static constexpr BYTE PRESSED5 = 4;
    static constexpr BYTE PRESSED6 = 5;
    static constexpr BYTE PRESSED7 = 6;
    static constexpr BYTE PRESSED8 = 7;
    static constexpr BYTE PUSH = 1;
    static constexpr BYTE RELEASE = 0;

    BYTE m_buttonCount = 0; // position 3 bits 3..1: a PRESSEDn code
    BYTE m_energyBow = 0;   // position 3 bit 0: PUSH or RELEASE

    U1S_AIR();
    U1S_AIR(const U1S_AIR&) = default;
    U1S_AIR& operator=(const U1S_AIR&) = default;
    ~U1S_AIR() override;

    // Zeroes every field and the frame; m_org 1, m_length 4, m_kind 7, header written.
    void clearVar() override;
    // Telegram from the fields. Always TRUE.
    BOOL EncapsulateTRTFree();
    // Telegram from the low byte of m_data, as T1S_AIR::EncapsulateTRTFreeData (FALSE with
    // error 609 when both of its nibbles are set).
    BOOL EncapsulateTRTFreeData();
};

} // namespace TelegramStructure
