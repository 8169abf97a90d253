/*
 * Maps the four handle positions to their 4-bit codes and back from their degree texts. Build puts
 * the code into the top four bits of the data and frames an RPS telegram for the given sender ID.
 */
#include "sending/WindowHandleTelegram.h"

namespace sending {

BYTE CWindowHandleTelegram::Code(EHandlePosition position) {
    switch (position) {
    case EHandlePosition::Deg0:
        return 0xD;
    case EHandlePosition::Deg90:
        return 0xC;
    case EHandlePosition::Deg180:
        return 0xF;
    case EHandlePosition::Deg270:
        return 0xE;
    }
    // Reached only by a value outside the four enumerators, which falls back to the 90-degree
    // code.
    return 0xC;
}

std::optional<EHandlePosition> CWindowHandleTelegram::FromText(std::string_view text) {
    if (text == "0")
        return EHandlePosition::Deg0;
    if (text == "90")
        return EHandlePosition::Deg90;
    if (text == "180")
        return EHandlePosition::Deg180;
    if (text == "270")
        return EHandlePosition::Deg270;
    return std::nullopt;
}

BOOL CWindowHandleTelegram::Build(EHandlePosition position, DWORD senderId,
                                  TelegramStructure::RPS_telegram& telegram) {
    telegram.clearVar();
    // The code is widened before the shift because 0xD << 28 = 0xD0000000 is above the int range.
    // The shift puts the code into bits 28 to 31.
    telegram.m_data = std::int64_t{Code(position)} << 28;
    telegram.m_id = senderId;
    telegram.m_org = TelegramStructure::ORG_RPS;
    telegram.m_senderType = 1;
    telegram.m_messageType = 0;
    // The result is whatever encapsulateTRT returns for product type RPS_WHG40.
    return telegram.encapsulateTRT(TelegramStructure::RPS_WHG40);
}

} // namespace sending
