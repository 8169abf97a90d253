/*
 * MDA_telegram adds a check type and repeater count to the basic telegram, setting ORG_MDA and
 * radio length on clearing and taking both fields out of the status byte on decoding.
 */
#include "linkwell/MDA_telegram.h"

#include <cstring>

namespace TelegramStructure {

MDA_telegram::MDA_telegram() {
    MDA_telegram::clearVar();
}

MDA_telegram::~MDA_telegram() = default;

MDA_telegram& MDA_telegram::operator=(const BasicTelegram& other) {
    // Compares the two objects as BasicTelegram so that assigning an object to itself copies
    // nothing.
    if (static_cast<const BasicTelegram*>(this) != &other)
        CopyStruct(other, *this);
    return *this;
}

void MDA_telegram::clearVar() {
    m_checkType = 0;
    m_repeaterCount = 0;
    m_id = 0;
    m_length = RADIO_TELEGRAM_LENGTH;
    m_org = ORG_MDA;
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL MDA_telegram::decapsulateRRT() {
    // Fails when base decoding fails or the origin is not MDA, leaving the two fields as they
    // were.
    if (!BasicTelegram::decapsulateRRT() || m_org != ORG_MDA)
        return FALSE;
    // Status 0x83 gives 3 repeaters (low nibble) and check type 1 (bit 7).
    m_repeaterCount = m_status & 0x0F;
    m_checkType = (m_status >> 7) & 1;
    return TRUE;
}

} // namespace TelegramStructure
