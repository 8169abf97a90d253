/*
 * Fills a 4BS telegram from the analog sensor dialog and frames it: channels 2, 1 and 0 go to data
 * bytes 3, 2 and 1, and the four module-code flags go to DB0 bits 3 to 0.
 */
#include "sending/AnalogSensorTelegram.h"

namespace sending {

void CAnalogSensorTelegram::Build(const SAnalogSensorInput& input,
                                  TelegramStructure::_4BS_telegram& telegram) {
    telegram.m_org = TelegramStructure::ORG_4BS;
    telegram.m_id = input.senderId;
    telegram.m_repeaterCount = input.repeaterCount;
    // The casts keep only the low 8 bits, so a channel field of 300 sends 44.
    telegram.m_dataByte3 = static_cast<BYTE>(input.channel2);
    telegram.m_dataByte2 = static_cast<BYTE>(input.channel1);
    telegram.m_dataByte1 = static_cast<BYTE>(input.channel0);
    telegram.m_learnBit = input.moduleCode[0] ? 1 : 0;
    telegram.m_db0Bit2 = input.moduleCode[1] ? 1 : 0;
    telegram.m_db0Bit1 = input.moduleCode[2] ? 1 : 0;
    telegram.m_db0Bit0 = input.moduleCode[3] ? 1 : 0;
    telegram.m_checkType = 0;
    telegram.m_senderType = 0;
    telegram.encapsulateTRT(TelegramStructure::_4BS_SNV71);
}

} // namespace sending
