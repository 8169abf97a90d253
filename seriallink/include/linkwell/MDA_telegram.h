#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// MDA telegram (ORG 11). Only the status byte has named fields; to send one, set m_status
// and m_data and use BasicTelegram::encapsulateTRT. Not synchronised; copied by value.
class LINKWELL_EXPORT MDA_telegram : public virtual BasicTelegram {
public:
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;

    BYTE m_checkType = 0;     // status bit 7
    BYTE m_repeaterCount = 0; // status bits 3..0

    MDA_telegram();
    MDA_telegram(const MDA_telegram&) = default;
    MDA_telegram& operator=(const MDA_telegram&) = default;
    // Takes over the telegram fields of `other`; the status fields keep their values.
    MDA_telegram& operator=(const BasicTelegram& other);
    ~MDA_telegram() override;

    // Zeroes both fields and the frame; m_length 11, m_org 11. m_data and m_status keep
    // their values.
    void clearVar() override;
    // Decodes the frame; FALSE when it is no MDA telegram.
    BOOL decapsulateRRT();
};

} // namespace TelegramStructure
