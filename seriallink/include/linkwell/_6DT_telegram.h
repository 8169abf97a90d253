#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

namespace TelegramStructure {

// Six-byte data telegram (ORG 10) with a 16-bit sender ID. m_dataByte5 is the first data
// byte on air (frame position 4), m_dataByte0 the last (position 9). Not synchronised;
// copied by value.
class LINKWELL_EXPORT _6DT_telegram : public virtual BasicTelegram {
public:
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;

    BYTE m_dataByte0 = 0;
    BYTE m_dataByte1 = 0;
    BYTE m_dataByte2 = 0;
    BYTE m_dataByte3 = 0;
    BYTE m_dataByte4 = 0;
    BYTE m_dataByte5 = 0;
    BYTE m_checkType = 0;     // status bit 7
    BYTE m_repeaterCount = 0; // status bits 3..0

    _6DT_telegram();
    _6DT_telegram(const _6DT_telegram&) = default;
    _6DT_telegram& operator=(const _6DT_telegram&) = default;
    // Takes over the telegram fields of `other`; the data fields keep their values.
    _6DT_telegram& operator=(const BasicTelegram& other);
    ~_6DT_telegram() override;

    // Zeroes every field and the frame; m_length 11, m_org 10. m_data and m_status keep
    // their values.
    void clearVar() override;
    // Decodes the frame; FALSE when it is no 6DT telegram.
    BOOL decapsulateRRT();
    // Builds m_status and the 48-bit m_data from the fields, then the transmit frame.
    // Expects a cleared frame (clearVar).
    BOOL encapsulateTRT();
};

} // namespace TelegramStructure
