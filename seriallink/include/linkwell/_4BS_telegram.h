#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

#include <cstdint>

namespace TelegramStructure {

// Layout of the four data bytes that encapsulateTRT builds.
enum _4BSproductType : std::int32_t {
    _4BS_SNV71 = 0,  // sensor layout: m_dataByte3..1 and the DATA_BYTE0 bits
    _4BS_SENSOR = 1, // same sensor layout
    _4BS_ALARM = 2,  // alarm layout: m_alarmByte3..1 and m_alarmBit3
    _4BS_OTHER = 3,  // flag-only layout: m_freeBit3..0 in DATA_BYTE0, the rest 0
};

// Four-byte sensor telegram (ORG 7). Fields are packed without masking: callers keep each
// within its bit width. Not synchronised; copied by value.
class LINKWELL_EXPORT _4BS_telegram : public virtual BasicTelegram {
public:
    static constexpr BYTE LRN = 0; // m_learnBit of a teach-in telegram
    static constexpr BYTE NORMAL = 1;
    static constexpr BYTE SNV71 = 0; // m_senderType of that sensor
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;

    BYTE m_dataByte1 = 0; // sensor layout
    BYTE m_dataByte2 = 0;
    BYTE m_dataByte3 = 0;
    BYTE m_freeBit0 = 0; // DATA_BYTE0 bits 0..3 of the flag-only layout
    BYTE m_freeBit1 = 0;
    BYTE m_freeBit2 = 0;
    BYTE m_freeBit3 = 0;
    BYTE m_db0Bit0 = 0; // DATA_BYTE0 bits 0..2 of the sensor layout
    BYTE m_db0Bit1 = 0;
    BYTE m_db0Bit2 = 0;
    BYTE m_learnBit = 0;   // DATA_BYTE0 bit 3 of the sensor layout: LRN or NORMAL
    BYTE m_alarmByte3 = 0; // alarm layout
    BYTE m_alarmByte1 = 0;
    BYTE m_alarmBit3 = 0; // DATA_BYTE0 bit 3 of the alarm layout
    BYTE m_alarmByte2 = 0;
    BYTE m_checkType = 0;                       // status bit 7
    BYTE m_senderType = 0;                      // status bits 5..4; packed only, never decoded
    BYTE m_repeaterCount = 0;                   // status bits 3..0
    _4BSproductType m_productType = _4BS_OTHER; // set by decapsulateRRT

    _4BS_telegram();
    _4BS_telegram(const _4BS_telegram&) = default;
    _4BS_telegram& operator=(const _4BS_telegram&) = default;
    // Takes over the telegram fields of `other`; the sensor fields keep their values.
    _4BS_telegram& operator=(const BasicTelegram& other);
    ~_4BS_telegram() override;

    // Zeroes every field and the frame; m_productType _4BS_OTHER, m_length 11, m_org 7.
    // m_data keeps its value.
    void clearVar() override;
    // Decodes the frame; FALSE when it is no four-byte telegram. Status fields are always
    // filled, the sensor layout only for the SNV7x sensor (m_productType _4BS_SNV71).
    BOOL decapsulateRRT();
    // Builds m_status and m_data in the layout `productType` names (an unknown value keeps
    // m_data), then the transmit frame. Expects a cleared frame (clearVar).
    void encapsulateTRT(_4BSproductType productType);
};

} // namespace TelegramStructure
