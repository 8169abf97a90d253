#include "sending/ReceivingState.h"

#include "linkwell/BasicTelegram.h"

namespace sending {

using TelegramStructure::BasicTelegram;
using TelegramStructure::SERIAL_TELEGRAM_SIZE;

void CReceivingState::OnCommandAnswer(const BasicTelegram& answer) {
    BasicTelegram decoded = answer;
    BYTE data[SERIAL_TELEGRAM_SIZE] = {};
    BYTE count = 0;
    // A frame with a wrong checksum gives no data; its ID bytes are not trusted.
    if (decoded.decapsulateRCT(data, &count) && decoded.m_org == kBaseIdAnswer && count >= 4)
        m_baseId =
            (DWORD{data[0]} << 24) | (DWORD{data[1]} << 16) | (DWORD{data[2]} << 8) | data[3];
    m_lastTelegram = decoded;
}

void CReceivingState::OnTelegramReceived(const BasicTelegram& telegram) {
    m_lastTelegram = telegram;
}

} // namespace sending
