#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

#include <cstdint>

namespace TelegramStructure {

// Which sensor a one-byte telegram comes from; chooses how encapsulateTRT fills the data.
enum _1BSproductType : std::int32_t {
    _1BS_OTHER = 0, // data byte left as the caller set it in m_data
    _1BS_SNV85 = 1, // contact sensor: data byte packed from m_learn and m_contact
};

// One-byte sensor telegram (ORG 6). Fields are packed without masking: callers keep each
// within its bit width. Not synchronised; copied by value.
class LINKWELL_EXPORT _1BS_telegram : public virtual BasicTelegram {
public:
    static constexpr BYTE LEARN_MODE = 0;
    static constexpr BYTE NORMAL_OPERATION = 1;
    static constexpr BYTE WINDOW_OPEN = 0;
    static constexpr BYTE WINDOW_CLOSE = 1;
    static constexpr BYTE SNV85 = 0; // m_senderType of the contact sensor
    static constexpr BYTE CHECKSUM = 0;
    static constexpr BYTE CRC = 1;

    BYTE m_learn = 0;         // DATA_BYTE3 bit 3: LEARN_MODE or NORMAL_OPERATION
    BYTE m_contact = 0;       // DATA_BYTE3 bit 0: WINDOW_OPEN or WINDOW_CLOSE
    BYTE m_checkType = 0;     // status bit 7
    BYTE m_senderType = 0;    // status bits 5..4; packed only, never decoded
    BYTE m_repeaterCount = 0; // status bits 3..0
    _1BSproductType m_productType = _1BS_OTHER;

    _1BS_telegram();
    _1BS_telegram(const _1BS_telegram&) = default;
    _1BS_telegram& operator=(const _1BS_telegram&) = default;
    // Takes over the telegram fields of `other`; the sensor fields keep their values.
    _1BS_telegram& operator=(const BasicTelegram& other);
    ~_1BS_telegram() override;

    // Zeroes every field, m_data and the frame; m_length 11, m_org 6.
    void clearVar() override;
    // Decodes the frame; FALSE when it is no one-byte telegram. The sensor fields are only
    // filled for the contact sensor (m_productType _1BS_SNV85).
    BOOL decapsulateRRT();
    // Builds m_status (and for _1BS_SNV85 the data byte) from the fields, then the
    // transmit frame. Expects a cleared frame (clearVar).
    BOOL encapsulateTRT(_1BSproductType productType);
};

} // namespace TelegramStructure
