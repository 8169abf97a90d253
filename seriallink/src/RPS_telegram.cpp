/*
 * Holds RPS rocker-switch fields and converts them to and from the basic telegram's status byte
 * and the top byte of m_data. Decoding runs the base decoder, names the product by a substring of
 * the type name, and unpacks fields only for KBX6x and KBX61. Encoding always rebuilds the status
 * byte. It rewrites m_data only for KBX6x with sender type 1, then leaves the rest to the base
 * encoder.
 */
#include "linkwell/RPS_telegram.h"

#include <cstring>

namespace TelegramStructure {

RPS_telegram::RPS_telegram() {
    RPS_telegram::clearVar();
}

RPS_telegram::~RPS_telegram() = default;

RPS_telegram& RPS_telegram::operator=(const BasicTelegram& other) {
    // Compared as BasicTelegram pointers, since other has that type.
    if (static_cast<const BasicTelegram*>(this) != &other)
        CopyStruct(other, *this);
    return *this;
}

void RPS_telegram::clearVar() {
    m_productType = RPS_OTHER;
    m_rockerID = 0;
    m_upDown = 0;
    m_secondRockerID = 0;
    m_secondUpDown = 0;
    m_energyBow = 0;
    m_secondAction = 0;
    m_checkType = 0;
    m_buttonCount = 0;
    m_senderType = 0;
    m_messageType = 0;
    m_repeaterCount = 0;
    m_id = 0;
    m_length = RADIO_TELEGRAM_LENGTH;
    m_org = ORG_RPS;
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL RPS_telegram::decapsulateRRT() {
    if (!BasicTelegram::decapsulateRRT() || m_org != ORG_RPS)
        return FALSE;
    // The first substring that matches decides the product; a name without any of them is
    // RPS_OTHER.
    if (m_typeName.find("KBX61") != std::string::npos)
        m_productType = RPS_KBX61;
    else if (m_typeName.find("KBX6x") != std::string::npos)
        m_productType = RPS_KBX6x;
    else if (m_typeName.find("WHG40") != std::string::npos)
        m_productType = RPS_WHG40;
    else
        m_productType = RPS_OTHER;
    // Other products return TRUE with the product set but the switch fields left as they were.
    if (m_productType != RPS_KBX6x && m_productType != RPS_KBX61)
        return TRUE;

    const BYTE s = m_status;
    // The data byte is bits 24 to 31 of m_data.
    const auto d = static_cast<BYTE>(m_data >> 24);
    m_senderType = (s >> 5) & 1;
    m_messageType = (s >> 4) & 1;
    // Status 0x35 decodes to check type 0, sender type 1, message type 1 and repeater count 5.
    m_repeaterCount = s & 0x0F;
    m_checkType = (s >> 7) & 1;
    m_energyBow = (d >> 4) & 1;
    if (m_messageType == NORMAL) {
        m_rockerID = (d >> 6) & 3;
        m_upDown = (d >> 5) & 1;
        m_secondRockerID = (d >> 2) & 3;
        m_secondUpDown = (d >> 1) & 1;
        m_secondAction = d & 1;
    } else {
        // Three bits of button count replace the rocker fields in this layout.
        m_buttonCount = (d >> 5) & 7;
    }
    return TRUE;
}

BOOL RPS_telegram::encapsulateTRT(RPSproductType productType) {
    m_status = static_cast<BYTE>(m_checkType << 7 | m_senderType << 5 | m_messageType << 4 |
                                 m_repeaterCount);
    // For any other product or sender type 0, only the status byte changes and m_data stays as
    // set.
    if (productType == RPS_KBX6x && m_senderType == 1) {
        if (m_messageType == NORMAL) {
            const int d = m_rockerID << 6 | m_upDown << 5 | m_energyBow << 4 |
                          m_secondRockerID << 2 | m_secondUpDown << 1 | m_secondAction;
            // The byte lands in bits 24 to 31, and the assignment clears all other bits of m_data.
            m_data = static_cast<std::int64_t>(d & 0xFF) << 24;
        } else if (m_messageType == UNASSIGNED) {
            const int d = m_buttonCount << 5 | m_energyBow << 4;
            m_data = static_cast<std::int64_t>(d & 0xFF) << 24;
        }
    }
    return BasicTelegram::encapsulateTRT();
}

} // namespace TelegramStructure
