/*
 * Holds the decoded fields of a 1BS radio telegram and moves them to and from the base's m_status
 * and m_data. decapsulateRRT runs the base decode, rejects any other org, and unpacks the fields
 * only for SNV85 type names. encapsulateTRT packs them back before the base encodes.
 */
#include "linkwell/_1BS_telegram.h"

#include <cstring>

namespace TelegramStructure {

_1BS_telegram::_1BS_telegram() {
    _1BS_telegram::clearVar();
}

_1BS_telegram::~_1BS_telegram() = default;

_1BS_telegram& _1BS_telegram::operator=(const BasicTelegram& other) {
    // The self-assignment guard compares base pointers because the source is any BasicTelegram.
    if (static_cast<const BasicTelegram*>(this) != &other)
        CopyStruct(other, *this);
    return *this;
}

void _1BS_telegram::clearVar() {
    m_learn = 0;
    m_contact = 0;
    m_checkType = 0;
    m_senderType = 0;
    m_repeaterCount = 0;
    m_productType = _1BS_OTHER;
    m_data = 0;
    m_id = 0;
    m_length = RADIO_TELEGRAM_LENGTH;
    m_org = ORG_1BS;
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL _1BS_telegram::decapsulateRRT() {
    if (!BasicTelegram::decapsulateRRT() || m_org != ORG_1BS)
        return FALSE;
    // The product is chosen by a substring of the type name. Other products keep their previous
    // field values and still return TRUE.
    m_productType = m_typeName.find("SNV85") != std::string::npos ? _1BS_SNV85 : _1BS_OTHER;
    if (m_productType != _1BS_SNV85)
        return TRUE;
    // The data byte lives in bits 24–31 of m_data; m_data 0x09000000 gives learn 1 and contact 1.
    const auto d = static_cast<BYTE>(m_data >> 24);
    m_repeaterCount = m_status & 0x0F;
    m_checkType = (m_status >> 7) & 1;
    m_learn = (d >> 3) & 1;
    m_contact = d & 1;
    return TRUE;
}

BOOL _1BS_telegram::encapsulateTRT(_1BSproductType productType) {
    // m_status is rebuilt for every product, but m_data only for SNV85; other products send
    // whatever m_data already holds.
    m_status = static_cast<BYTE>(m_checkType << 7 | m_senderType << 4 | m_repeaterCount);
    if (productType == _1BS_SNV85) {
        const int d = m_learn << 3 | m_contact;
        m_data = static_cast<std::int64_t>(d & 0xFF) << 24;
    }
    return BasicTelegram::encapsulateTRT();
}

} // namespace TelegramStructure
