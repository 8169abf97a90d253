#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

#include <cstdint>

namespace TelegramStructure {

// Which sender a switch telegram comes from; chooses how encapsulateTRT fills the data byte.
enum RPSproductType : std::int32_t {
    RPS_OTHER = 0, // data byte left as the caller set it in m_data
    RPS_KBX6x = 1, // pushbutton: data byte packed from the rocker fields
    RPS_WHG40 = 2, // window handle: the caller sets m_data itself
    RPS_KBX61 = 3,
};

// Switch telegram (ORG 5): DATA_BYTE3 and the status byte split into named fields.
// A "normal" message carries rocker actions, an "unassigned" one the number of buttons
// pressed. Fields are packed without masking: callers keep each within its bit width.
// Not synchronised; copied by value.
class LINKWELL_EXPORT RPS_telegram : public virtual BasicTelegram {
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
    static constexpr BYTE TYPE1 = 0;
    static constexpr BYTE TYPE2 = 1;
    static constexpr BYTE NORMAL = 1;
    static constexpr BYTE UNASSIGNED = 0;
    // Button-count codes of the unassigned message (one button has no code of its own).
    static constexpr BYTE PRESSED0 = 0;
    static constexpr BYTE PRESSED2 = 1;
    static constexpr BYTE PRESSED3 = 2;
    static constexpr BYTE PRESSED4 = 3;
    static constexpr BYTE PRESSED5 = 4;
    static constexpr BYTE PRESSED6 = 5;
    static constexpr BYTE PRESSED7 = 6;
    static constexpr BYTE PRESSED8 = 7;
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;

    RPSproductType m_productType = RPS_OTHER; // set by decapsulateRRT
    BYTE m_rockerID = 0;                      // DATA_BYTE3 bits 7..6 (normal message)
    BYTE m_upDown = 0;                        // DATA_BYTE3 bit 5 (normal message)
    BYTE m_secondRockerID = 0;                // DATA_BYTE3 bits 3..2 (normal message)
    BYTE m_secondUpDown = 0;                  // DATA_BYTE3 bit 1 (normal message)
    BYTE m_energyBow = 0;                     // DATA_BYTE3 bit 4 (both messages)
    BYTE m_secondAction = 0;                  // DATA_BYTE3 bit 0 (normal message)
    BYTE m_checkType = 0;                     // status bit 7
    BYTE m_buttonCount = 0;                   // DATA_BYTE3 bits 7..5 (unassigned message)
    BYTE m_senderType = 0;                    // status bit 5
    BYTE m_messageType = 0;                   // status bit 4: NORMAL or UNASSIGNED
    BYTE m_repeaterCount = 0;                 // status bits 3..0

    RPS_telegram();
    RPS_telegram(const RPS_telegram&) = default;
    RPS_telegram& operator=(const RPS_telegram&) = default;
    // Takes over the telegram fields of `other` (frame, type name, time, ...); the switch
    // fields keep their values until decapsulateRRT.
    RPS_telegram& operator=(const BasicTelegram& other);
    ~RPS_telegram() override;

    // Zeroes every field and the frame; m_length 11, m_org 5. m_data keeps its value.
    void clearVar() override;
    // Decodes the frame; FALSE when it is no switch telegram. The switch fields are only
    // filled for pushbutton telegrams (m_productType RPS_KBX6x or RPS_KBX61).
    BOOL decapsulateRRT();
    // Builds m_status (and for RPS_KBX6x with m_senderType 1 the data byte) from the fields,
    // then the transmit frame. Expects a cleared frame (clearVar).
    BOOL encapsulateTRT(RPSproductType productType);
};

} // namespace TelegramStructure
