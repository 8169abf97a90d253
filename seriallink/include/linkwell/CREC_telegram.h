#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// CREC telegram (ORG 8): a rocker action that stores or recalls a scene. Fields are packed
// without masking: callers keep each within its bit width. Not synchronised; copied by
// value.
class LINKWELL_EXPORT CREC_telegram : public virtual BasicTelegram {
public:
    static constexpr BYTE ROCKER0 = 0;
    static constexpr BYTE ROCKER1 = 1;
    static constexpr BYTE ROCKER2 = 2;
    static constexpr BYTE ROCKER3 = 3;
    static constexpr BYTE UP = 1;
    static constexpr BYTE DOWN = 0;
    static constexpr BYTE PUSH = 1;
    static constexpr BYTE RELEASE = 0;
    static constexpr BYTE STORE = 1;
    static constexpr BYTE RECALL = 0;
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;

    BYTE m_rockerID = 0;      // DATA_BYTE3 bits 7..6
    BYTE m_upDown = 0;        // DATA_BYTE3 bit 5
    BYTE m_energyBow = 0;     // DATA_BYTE3 bit 4
    BYTE m_storeRecall = 0;   // DATA_BYTE3 bit 3: STORE or RECALL
    BYTE m_checkType = 0;     // status bit 7
    BYTE m_repeaterCount = 0; // status bits 3..0

    CREC_telegram();
    CREC_telegram(const CREC_telegram&) = default;
    CREC_telegram& operator=(const CREC_telegram&) = default;
    // Takes over the telegram fields of `other`; the CREC fields keep their values.
    CREC_telegram& operator=(const BasicTelegram& other);
    ~CREC_telegram() override;

    // Zeroes every field and the frame; m_length 11, m_org 8. m_data and m_status keep
    // their values.
    void clearVar() override;
    // Decodes the frame; FALSE when it is no CREC telegram.
    BOOL decapsulateRRT();
    // Builds m_status and m_data from the fields, then the transmit frame. Expects a
    // cleared frame (clearVar).
    BOOL encapsulateTRT();
};

} // namespace TelegramStructure
