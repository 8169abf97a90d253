/*
 * Builds the contact sensor's 1BS telegram from the dialog. The contact and learn flags map to the
 * telegram's window and learn constants, and the framing result is returned.
 */
#include "sending/ContactSensorTelegram.h"

namespace sending {

using TelegramStructure::_1BS_telegram;

BOOL CContactSensorTelegram::Build(const SContactSensorInput& input, _1BS_telegram& telegram) {
    telegram.m_org = TelegramStructure::ORG_1BS;
    telegram.m_id = input.senderId;
    telegram.m_repeaterCount = input.repeaterCount;
    telegram.m_checkType = 0;
    telegram.m_senderType = 0;
    telegram.m_contact = input.open ? _1BS_telegram::WINDOW_OPEN : _1BS_telegram::WINDOW_CLOSE;
    telegram.m_learn = input.learn ? _1BS_telegram::LEARN_MODE : _1BS_telegram::NORMAL_OPERATION;
    // A zero from encapsulateTRT reaches the caller unchanged as failure.
    return telegram.encapsulateTRT(TelegramStructure::_1BS_SNV85);
}

} // namespace sending
