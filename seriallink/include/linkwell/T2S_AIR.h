#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Short switch telegram of a two-rocker sender (L = 6): position 3 holds m_typeNibble in
// its high nibble and the first rocker action below it; position 4 the second action above
// ID bits 31..28; positions 5..7 ID bits 27..4; position 8 ID bits 3..0 above the 4-bit
// check. The encoders read the fields, m_id and m_data and leave them unchanged; calling
// one twice gives the same bytes. Not synchronised.
class LINKWELL_EXPORT T2S_AIR : public BasicTelegram_AIR {
public:
    static constexpr BYTE ROCKER0 = 0;
    static constexpr BYTE ROCKER1 = 1;
    static constexpr BYTE ROCKER2 = 2;
    static constexpr BYTE ROCKER3 = 3;
    static constexpr BYTE UP = 1;
    static constexpr BYTE DOWN = 0;
    static constexpr BYTE PUSH = 1;
    static constexpr BYTE RELEASE = 0;
    static constexpr BYTE ACTIVATED = 1;
    static constexpr BYTE NOT_ACTIVATED = 0;

    BYTE m_rockerID = 0;       // position 3 bits 3..2
    BYTE m_upDown = 0;         // position 3 bit 1: UP or DOWN
    BYTE m_secondRockerID = 0; // position 4 bits 7..6
    BYTE m_secondUpDown = 0;   // position 4 bit 5: UP or DOWN
    BYTE m_energyBow = 0;      // position 3 bit 0: PUSH or RELEASE
    BYTE m_secondAction = 0;   // position 4 bit 4: ACTIVATED or NOT_ACTIVATED
    // On-air type in the high nibble of position 3. clearVar sets it to the telegram's
    // type 6 (= m_org), so a cleared telegram goes out as a T2S telegram.
    BYTE m_typeNibble = 0;

    T2S_AIR();
    T2S_AIR(const T2S_AIR&) = default;
    T2S_AIR& operator=(const T2S_AIR&) = default;
    ~T2S_AIR() override;

    // Zeroes the action fields and the frame; m_typeNibble and m_org 6, m_length 6,
    // m_kind 7, header written.
    void clearVar() override;
    // Telegram from the fields. Always TRUE.
    BOOL EncapsulateTRTFree();
    // Telegram from the low byte d of m_data: when its high nibble is set, that nibble goes
    // below the type in position 3 and the low nibble above the ID in position 4; a
    // nibble-sized d goes below the type alone. Always TRUE.
    BOOL EncapsulateTRTFreeData();
};

} // namespace TelegramStructure
