/*
 * Holds the decoded fields of a 4BS radio telegram and converts them to and from the base's
 * m_status and 32-bit m_data. decapsulateRRT decodes the status for every 4BS telegram, but splits
 * the data bytes only for type names containing SNV7x. encapsulateTRT packs the fields chosen by
 * the product type into m_data, then lets the base encode.
 */
#include "linkwell/_4BS_telegram.h"

#include <cstring>

namespace TelegramStructure {

namespace {

// Masks each argument to eight bits and places byte3 highest; (0x12, 0x34, 0x56, 0x78) gives
// 0x12345678. byte3 is widened before its shift.
std::int64_t packBytes(int byte3, int byte2, int byte1, int byte0) {
    return static_cast<std::int64_t>(byte3 & 0xFF) << 24 | (byte2 & 0xFF) << 16 |
           (byte1 & 0xFF) << 8 | (byte0 & 0xFF);
}

} // namespace

_4BS_telegram::_4BS_telegram() {
    _4BS_telegram::clearVar();
}

_4BS_telegram::~_4BS_telegram() = default;

_4BS_telegram& _4BS_telegram::operator=(const BasicTelegram& other) {
    // The self-assignment guard compares base pointers because the source is any BasicTelegram.
    if (static_cast<const BasicTelegram*>(this) != &other)
        CopyStruct(other, *this);
    return *this;
}

void _4BS_telegram::clearVar() {
    m_dataByte1 = 0;
    m_dataByte2 = 0;
    m_dataByte3 = 0;
    m_freeBit0 = 0;
    m_freeBit1 = 0;
    m_freeBit2 = 0;
    m_freeBit3 = 0;
    m_db0Bit0 = 0;
    m_db0Bit1 = 0;
    m_db0Bit2 = 0;
    m_learnBit = 0;
    m_alarmByte3 = 0;
    m_alarmByte1 = 0;
    m_alarmBit3 = 0;
    m_alarmByte2 = 0;
    m_checkType = 0;
    m_senderType = 0;
    m_repeaterCount = 0;
    m_productType = _4BS_OTHER;
    m_id = 0;
    m_length = RADIO_TELEGRAM_LENGTH;
    m_org = ORG_4BS;
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL _4BS_telegram::decapsulateRRT() {
    if (!BasicTelegram::decapsulateRRT() || m_org != ORG_4BS)
        return FALSE;
    // Unlike 1BS, the repeater count and check type are decoded for every product, not just the
    // recognised one.
    m_repeaterCount = m_status & 0x0F;
    m_checkType = (m_status >> 7) & 1;
    m_productType = m_typeName.find("SNV7x") != std::string::npos ? _4BS_SNV71 : _4BS_OTHER;
    if (m_productType != _4BS_SNV71)
        return TRUE;
    // The value is copied as unsigned so the shifts do not sign-extend; only its low 32 bits are
    // read.
    const auto data = static_cast<std::uint64_t>(m_data);
    m_dataByte3 = static_cast<BYTE>(data >> 24);
    m_dataByte2 = static_cast<BYTE>(data >> 16);
    m_dataByte1 = static_cast<BYTE>(data >> 8);
    const auto byte0 = static_cast<BYTE>(data);
    m_db0Bit0 = byte0 & 1;
    m_db0Bit1 = (byte0 >> 1) & 1;
    m_db0Bit2 = (byte0 >> 2) & 1;
    m_learnBit = (byte0 >> 3) & 1;
    return TRUE;
}

void _4BS_telegram::encapsulateTRT(_4BSproductType productType) {
    m_status = static_cast<BYTE>(m_checkType << 7 | m_senderType << 4 | m_repeaterCount);
    // SNV71 and SENSOR share one layout. OTHER keeps only the free bits, with the upper three
    // bytes zero. Any other value leaves m_data as it was.
    switch (productType) {
    case _4BS_SNV71:
    case _4BS_SENSOR:
        m_data = packBytes(m_dataByte3, m_dataByte2, m_dataByte1,
                           m_learnBit << 3 | m_db0Bit2 << 2 | m_db0Bit1 << 1 | m_db0Bit0);
        break;
    case _4BS_ALARM:
        m_data = packBytes(m_alarmByte3, m_alarmByte2, m_alarmByte1, m_alarmBit3 << 3);
        break;
    case _4BS_OTHER:
        m_data =
            packBytes(0, 0, 0, m_freeBit3 << 3 | m_freeBit2 << 2 | m_freeBit1 << 1 | m_freeBit0);
        break;
    default:
        break;
    }
    // The base's result is dropped because this overload returns nothing.
    BasicTelegram::encapsulateTRT();
}

} // namespace TelegramStructure
