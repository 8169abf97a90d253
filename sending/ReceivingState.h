#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

namespace sending {

// What every sending dialog remembers of the telegrams posted to it: the last one, and the
// module's base ID as last reported. Not synchronised: the user-interface thread.
class CReceivingState {
public:
    static constexpr BYTE kBaseIdAnswer = 0x98;

    // A command answer: decoded (its data bytes taken out); a base-ID answer with a right
    // checksum updates the base ID. The answer becomes the last telegram.
    void OnCommandAnswer(const TelegramStructure::BasicTelegram& answer);
    // A received radio telegram becomes the last telegram as it is.
    void OnTelegramReceived(const TelegramStructure::BasicTelegram& telegram);

    // The last telegram is a base-ID answer: the dialogs then show BaseId().
    bool BaseIdReported() const { return m_lastTelegram.m_org == kBaseIdAnswer; }

    const TelegramStructure::BasicTelegram& LastTelegram() const { return m_lastTelegram; }
    // 0 until a base-ID answer arrived.
    DWORD BaseId() const { return m_baseId; }

private:
    TelegramStructure::BasicTelegram m_lastTelegram;
    DWORD m_baseId = 0;
};

} // namespace sending
