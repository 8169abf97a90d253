/*
 * Builds the air-format frame of an RPS telegram, with type 0xF6 and length 8. The organisation
 * goes in byte 3 and one data byte in byte 4, followed by ID and status through the base helpers.
 * Each Encapsulate method packs rocker or button fields into the data byte. AddIDStatus packs
 * check type, sender type, message type and repeater count into the status byte.
 * EncapsulateTRTFree chooses the layout from the message and sender type.
 */
#include "linkwell/RPS_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xF6;
constexpr BYTE AIR_LENGTH = 8;
constexpr int ID_POSITION = 5;

} // namespace

RPS_AIR::RPS_AIR() {
    RPS_AIR::clearVar();
}

RPS_AIR::~RPS_AIR() = default;

void RPS_AIR::clearVar() {
    // Base fields are reset first; the air frame header is then set over them.
    RPS_telegram::clearVar();
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

void RPS_AIR::AddIDStatus() {
    writeAirHeader(AIR_LENGTH);
    // Status bits: 7 check type, 5 sender type, 4 message type, and the repeater count in the low
    // bits.
    const auto status = static_cast<BYTE>(m_checkType << 7 | m_senderType << 5 |
                                          m_messageType << 4 | m_repeaterCount);
    // The ID starts at byte 5, followed by the status.
    appendIdStatusCheck(ID_POSITION, 4, status, m_checkType);
}

BOOL RPS_AIR::encapsulateWithData(BYTE data) {
    beginAirFrame(AIR_LENGTH);
    m_serialTelegram[3] = m_org;
    m_serialTelegram[4] = data;
    AddIDStatus();
    return TRUE;
}

BOOL RPS_AIR::EncapsulateRadioTelegramT1S() {
    return encapsulateWithData(
        static_cast<BYTE>(m_rockerID << 6 | m_upDown << 5 | m_energyBow << 4));
}

BOOL RPS_AIR::EncapsulateRadioTelegramT2S() {
    return encapsulateWithData(static_cast<BYTE>(m_rockerID << 6 | m_upDown << 5 |
                                                 m_energyBow << 4 | m_secondRockerID << 2 |
                                                 m_secondUpDown << 1 | m_secondAction));
}

BOOL RPS_AIR::EncapsulateRadioTelegramU1S() {
    return encapsulateWithData(static_cast<BYTE>(m_buttonCount << 5 | m_energyBow << 4));
}

BOOL RPS_AIR::EncapsulateRadioTelegramU2S() {
    // U2S sends the same data byte as U1S.
    return EncapsulateRadioTelegramU1S();
}

BOOL RPS_AIR::EncapsulateTRTFree() {
    // An unassigned message takes the button-count layout; otherwise sender type 0 takes the
    // one-rocker layout and any other sender type the two-rocker layout.
    if (m_messageType == UNASSIGNED)
        return EncapsulateRadioTelegramU1S();
    if (m_senderType == 0)
        return EncapsulateRadioTelegramT1S();
    return EncapsulateRadioTelegramT2S();
}

} // namespace TelegramStructure
