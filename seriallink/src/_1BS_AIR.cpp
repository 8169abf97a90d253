/*
 * Builds the eight-byte air frame of type 0xD5 for 1BS telegrams. Each encapsulate path starts the
 * frame and puts the org at byte 3 and a single data byte at byte 4. AddIDStatus then writes the
 * header and the id, status and check from position 5. EncapsulateTRTFree picks the data byte's
 * layout from the sender type. The free-data path instead builds a long telegram with a fixed
 * status.
 */
#include "linkwell/_1BS_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xD5;
constexpr BYTE AIR_LENGTH = 8;
constexpr int ID_POSITION = 5;
constexpr BYTE FREE_DATA_SENDER_TYPE = 2;

// The check type is bit 7, the sender type is bits 4–6 and the repeater count is the low nibble;
// for example 1, 2 and 3 give 0xA3.
BYTE statusByte(BYTE checkType, BYTE senderType, BYTE repeaterCount) {
    return static_cast<BYTE>(checkType << 7 | senderType << 4 | repeaterCount);
}

} // namespace

_1BS_AIR::_1BS_AIR() {
    _1BS_AIR::clearVar();
}

_1BS_AIR::~_1BS_AIR() = default;

void _1BS_AIR::clearVar() {
    // The base reset comes first because it zeroes m_serialTelegram; doing it after resetAirFrame
    // would wipe whatever that call set there.
    _1BS_telegram::clearVar();
    m_battery = 0;
    m_door = 0;
    m_sabotage = 0;
    m_dataByte = 0;
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

void _1BS_AIR::AddIDStatus() {
    writeAirHeader(AIR_LENGTH);
    appendIdStatusCheck(ID_POSITION, 4, statusByte(m_checkType, m_senderType, m_repeaterCount),
                        m_checkType);
}

BOOL _1BS_AIR::encapsulateWithData(BYTE data) {
    // The frame is begun before bytes 3 and 4 are filled, and AddIDStatus completes it afterwards.
    beginAirFrame(AIR_LENGTH);
    m_serialTelegram[3] = m_org;
    m_serialTelegram[4] = data;
    AddIDStatus();
    return TRUE;
}

BOOL _1BS_AIR::EncapsulateRadioTelegramSNV85() {
    // Learn goes in bit 3 and contact in bit 0; learn 1 with contact 1 gives 0x09.
    return encapsulateWithData(static_cast<BYTE>(m_learn << 3 | m_contact));
}

BOOL _1BS_AIR::EncapsulateRadioTelegramDQS50() {
    // Battery goes in bit 2, door in bit 1 and sabotage in bit 0.
    return encapsulateWithData(static_cast<BYTE>(m_battery << 2 | m_door << 1 | m_sabotage));
}

BOOL _1BS_AIR::EncapsulateTRTFree() {
    if (m_senderType == SNV85)
        return EncapsulateRadioTelegramSNV85();
    if (m_senderType == DQS50)
        return EncapsulateRadioTelegramDQS50();
    // Any sender type other than SNV85 or DQS50 sends m_dataByte unchanged.
    return encapsulateWithData(m_dataByte);
}

BOOL _1BS_AIR::EncapsulateTRTFreeData() {
    // Only the low byte of m_data is sent. Its status uses sender type 2, zero repeaters and the
    // checksum check type, whatever the member fields hold.
    const BYTE data = static_cast<BYTE>(m_data);
    buildLongTelegram(AIR_LENGTH, &data, 1, 4, statusByte(CHECKSUM, FREE_DATA_SENDER_TYPE, 0),
                      CHECKSUM);
    return TRUE;
}

} // namespace TelegramStructure
