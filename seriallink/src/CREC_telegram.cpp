/*
 * Maps the CREC fields (rocker id, up/down, energy bow, store/recall, check type, repeater count)
 * to the generic m_status and m_data of BasicTelegram and back.
 */
#include "linkwell/CREC_telegram.h"

#include <cstdint>
#include <cstring>

namespace TelegramStructure {

CREC_telegram::CREC_telegram() {
    CREC_telegram::clearVar();
}

CREC_telegram::~CREC_telegram() = default;

CREC_telegram& CREC_telegram::operator=(const BasicTelegram& other) {
    // Comparing base pointers catches self-assignment through any BasicTelegram reference.
    if (static_cast<const BasicTelegram*>(this) != &other)
        CopyStruct(other, *this);
    return *this;
}

void CREC_telegram::clearVar() {
    m_rockerID = 0;
    m_upDown = 0;
    m_energyBow = 0;
    m_storeRecall = 0;
    m_checkType = 0;
    m_repeaterCount = 0;
    m_id = 0;
    m_length = RADIO_TELEGRAM_LENGTH;
    m_org = ORG_CREC;
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL CREC_telegram::decapsulateRRT() {
    // A telegram with another org is refused after the base decode, before any CREC field changes.
    if (!BasicTelegram::decapsulateRRT() || m_org != ORG_CREC)
        return FALSE;
    // The flags sit in bits 31..24 of m_data. Example: a top byte of 0xB8 gives rocker 2 and sets
    // the other three flags to 1.
    const auto d = static_cast<BYTE>(m_data >> 24);
    m_repeaterCount = m_status & 0x0F;
    m_checkType = (m_status >> 7) & 1;
    m_rockerID = (d >> 6) & 3;
    m_upDown = (d >> 5) & 1;
    m_energyBow = (d >> 4) & 1;
    m_storeRecall = (d >> 3) & 1;
    return TRUE;
}

BOOL CREC_telegram::encapsulateTRT() {
    m_status = static_cast<BYTE>(m_checkType << 7 | m_repeaterCount);
    const int d = m_rockerID << 6 | m_upDown << 5 | m_energyBow << 4 | m_storeRecall << 3;
    m_data = static_cast<std::int64_t>(d & 0xFF) << 24;
    return BasicTelegram::encapsulateTRT();
}

} // namespace TelegramStructure
