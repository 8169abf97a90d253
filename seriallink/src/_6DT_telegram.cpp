/*
 * Holds the six data bytes of a 6DT telegram. decapsulateRRT runs the base decode, rejects any
 * other org, reads the status nibble and check bit, and copies the six bytes from the serial
 * frame. encapsulateTRT rebuilds the status and packs the bytes into m_data before the base
 * encodes.
 */
#include "linkwell/_6DT_telegram.h"

#include <cstdint>
#include <cstring>

namespace TelegramStructure {

_6DT_telegram::_6DT_telegram() {
    _6DT_telegram::clearVar();
}

_6DT_telegram::~_6DT_telegram() = default;

_6DT_telegram& _6DT_telegram::operator=(const BasicTelegram& other) {
    if (static_cast<const BasicTelegram*>(this) != &other)
        CopyStruct(other, *this);
    return *this;
}

void _6DT_telegram::clearVar() {
    m_dataByte0 = 0;
    m_dataByte1 = 0;
    m_dataByte2 = 0;
    m_dataByte3 = 0;
    m_dataByte4 = 0;
    m_dataByte5 = 0;
    m_checkType = 0;
    m_repeaterCount = 0;
    m_id = 0;
    m_length = RADIO_TELEGRAM_LENGTH;
    m_org = ORG_6DT;
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL _6DT_telegram::decapsulateRRT() {
    if (!BasicTelegram::decapsulateRRT() || m_org != ORG_6DT)
        return FALSE;
    m_repeaterCount = m_status & 0x0F;
    m_checkType = (m_status >> 7) & 1;
    // The data bytes start at offset 4 of the serial frame, most significant (byte 5) first.
    const BYTE* body = m_serialTelegram + 4;
    m_dataByte5 = body[0];
    m_dataByte4 = body[1];
    m_dataByte3 = body[2];
    m_dataByte2 = body[3];
    m_dataByte1 = body[4];
    m_dataByte0 = body[5];
    return TRUE;
}

BOOL _6DT_telegram::encapsulateTRT() {
    m_status = static_cast<BYTE>(m_checkType << 7 | m_repeaterCount);
    const BYTE bytes[] = {m_dataByte5, m_dataByte4, m_dataByte3,
                          m_dataByte2, m_dataByte1, m_dataByte0};
    // Shifts each byte in from the right, so byte 5 ends highest; 01 02 03 04 05 06 gives
    // 0x010203040506, a 48-bit value.
    std::uint64_t data = 0;
    for (BYTE b : bytes)
        data = data << 8 | b;
    m_data = static_cast<std::int64_t>(data);
    return BasicTelegram::encapsulateTRT();
}

} // namespace TelegramStructure
