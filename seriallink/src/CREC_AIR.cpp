/*
 * Air-frame form of the CREC telegram. clearVar resets it to an 8-byte long frame with its own
 * org, and EncapsulateTRTFree packs the four flags, the id and the status into that frame.
 */
#include "linkwell/CREC_AIR.h"

namespace TelegramStructure {

namespace {

constexpr BYTE AIR_TYPE = 0xA3;
constexpr BYTE AIR_LENGTH = 8;

} // namespace

CREC_AIR::CREC_AIR() {
    CREC_AIR::clearVar();
}

CREC_AIR::~CREC_AIR() = default;

void CREC_AIR::clearVar() {
    CREC_telegram::clearVar();
    resetAirFrame(AIR_TYPE, AIR_LENGTH);
}

BOOL CREC_AIR::EncapsulateTRTFree() {
    const auto data =
        static_cast<BYTE>(m_rockerID << 6 | m_upDown << 5 | m_energyBow << 4 | m_storeRecall << 3);
    // Same flag and status bit layout as CREC_telegram::encapsulateTRT.
    const auto status = static_cast<BYTE>(m_checkType << 7 | m_repeaterCount);
    buildLongTelegram(AIR_LENGTH, &data, 1, 4, status, m_checkType);
    return TRUE;
}

} // namespace TelegramStructure
