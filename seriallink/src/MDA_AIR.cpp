/*
 * MDA_AIR is an MDA telegram framed with type 0xD3 and length 5; encoding builds a long telegram
 * whose status byte carries the check type and the repeater count.
 */
#include "linkwell/MDA_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xD3;
constexpr BYTE AIR_LENGTH = 5;

} // namespace

MDA_AIR::MDA_AIR() {
    MDA_AIR::clearVar();
}

MDA_AIR::~MDA_AIR() = default;

void MDA_AIR::clearVar() {
    MDA_telegram::clearVar();
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL MDA_AIR::EncapsulateTRTFree() {
    // Check type in bit 7, repeater count in the low bits: check 1 with 3 repeaters gives 0x83,
    // the layout that decapsulateRRT reads back.
    const auto status = static_cast<BYTE>(m_checkType << 7 | m_repeaterCount);
    buildLongTelegram(AIR_LENGTH, nullptr, 0, 2, status, m_checkType);
    return TRUE;
}

} // namespace TelegramStructure
