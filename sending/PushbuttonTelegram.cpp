/*
 * Builds a pushbutton switch telegram from the four button flags and the push state. Set buttons
 * are walked A up, A down, B up, B down. The first fills the first rocker fields and any later one
 * the second. The number of set buttons chooses the button-count field, the second-action flag and
 * a normal or unassigned message. A release can be forced to an unassigned message with no
 * buttons.
 */
#include "sending/PushbuttonTelegram.h"

#include <array>

namespace sending {

using TelegramStructure::RPS_telegram;

BOOL CPushbuttonTelegram::Build(const SPushbuttonInput& input, RPS_telegram& telegram) {
    telegram.clearVar();
    telegram.m_senderType = 1;
    telegram.m_org = TelegramStructure::ORG_RPS;
    telegram.m_id = input.senderId;

    // Walked in this order; the rocker is 0 for A and 1 for B, up is 1 for the upper keys.
    struct SButton {
        bool set;
        BYTE rocker;
        BYTE upDown;
    };
    const std::array<SButton, 4> buttons{{{input.a0, RPS_telegram::ROCKER0, RPS_telegram::UP},
                                          {input.a1, RPS_telegram::ROCKER0, RPS_telegram::DOWN},
                                          {input.b0, RPS_telegram::ROCKER1, RPS_telegram::UP},
                                          {input.b1, RPS_telegram::ROCKER1, RPS_telegram::DOWN}}};
    // Example: A up and B down set give count 2, first rocker A up, second rocker B down, second
    // action 1 and a normal message.
    int count = 0;
    for (const SButton& button : buttons) {
        if (!button.set)
            continue;
        if (count == 0) {
            telegram.m_rockerID = button.rocker;
            telegram.m_upDown = button.upDown;
        } else {
            // With three or four buttons the last one wins; the unassigned message then
            // carries only the button count.
            telegram.m_secondRockerID = button.rocker;
            telegram.m_secondUpDown = button.upDown;
        }
        ++count;
    }
    // With one or two buttons m_buttonCount stays as clearVar left it; only zero and three or more
    // buttons write it.
    if (count == 0)
        telegram.m_buttonCount = RPS_telegram::PRESSED0;
    else if (count >= 3)
        telegram.m_buttonCount = RPS_telegram::PRESSED4;
    telegram.m_secondAction = count == 2 ? 1 : 0;

    const BYTE normal =
        (count == 1 || count == 2) ? RPS_telegram::NORMAL : RPS_telegram::UNASSIGNED;
    if (input.pushed) {
        telegram.m_energyBow = RPS_telegram::PUSH;
        telegram.m_messageType = normal;
    } else {
        telegram.m_energyBow = RPS_telegram::RELEASE;
        if (input.unassignedRelease) {
            // An unassigned release reports no buttons pressed whatever was set, while the rocker
            // fields written above stay.
            telegram.m_buttonCount = RPS_telegram::PRESSED0;
            telegram.m_messageType = RPS_telegram::UNASSIGNED;
        } else {
            telegram.m_messageType = normal;
        }
    }
    return telegram.encapsulateTRT(TelegramStructure::RPS_KBX6x);
}

} // namespace sending
