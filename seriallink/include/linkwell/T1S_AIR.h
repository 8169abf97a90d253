#pragma once

#include "linkwell/BasicTelegram_AIR.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Short switch telegram of a single-rocker sender (type 2, L = 4): position 3 holds the
// type in its high nibble and the rocker action below it, positions 4 and 5 ID bits 19..4,
// position 6 ID bits 3..0 above the 4-bit check. Only the low 20 bits of m_id are sent.
// The encoders read the fields, m_org, m_id and m_data and leave them unchanged; calling
// one twice gives the same bytes. Not synchronised.
class LINKWELL_EXPORT T1S_AIR : public BasicTelegram_AIR {
public:
    static constexpr BYTE ROCKER0 = 0;
    static constexpr BYTE ROCKER1 = 1;
    static constexpr BYTE ROCKER2 = 2;
    static constexpr BYTE ROCKER3 = 3;
    static constexpr BYTE UP = 1;
    static constexpr BYTE DOWN = 0;
    static constexpr BYTE PUSH = 1;
    static constexpr BYTE RELEASE = 0;

    BYTE m_rockerID = 0;  // position 3 bits 3..2
    BYTE m_upDown = 0;    // position 3 bit 1: UP or DOWN
    BYTE m_energyBow = 0; // position 3 bit 0: PUSH or RELEASE

    T1S_AIR();
    T1S_AIR(const T1S_AIR&) = default;
    T1S_AIR& operator=(const T1S_AIR&) = default;
    ~T1S_AIR() override;

    // Zeroes every field and the frame; m_org 2, m_length 4, m_kind 7, header written.
    void clearVar() override;
    // Telegram from the fields. Always TRUE.
    BOOL EncapsulateTRTFree();
    // Telegram from the low byte d of m_data: a nibble-sized d, or d with only its high
    // nibble set, goes below the type in position 3. This telegram has room for one data
    // nibble, so a d with both nibbles set gives FALSE (error 609) and leaves the frame
    // as it was.
    BOOL EncapsulateTRTFreeData();
};

} // namespace TelegramStructure
