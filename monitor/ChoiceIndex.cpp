#include "monitor/ChoiceIndex.h"

#include <cstdint>

namespace monitor {

void ApplyChoiceIndex(TelegramStructure::BasicTelegram& telegram) {
    if (telegram.m_org != TelegramStructure::ORG_RPS)
        return;
    const int t = (telegram.m_status >> 4) & 3;
    const auto d = static_cast<int>((static_cast<std::uint64_t>(telegram.m_data) >> 29) & 7);
    BYTE choice = 0;
    const char* name = "";
    switch (t) {
    case 0:
        choice = 2;
        name = "U1S-KBX61";
        break;
    case 1:
        choice = 1;
        name = "T1S-KBX61";
        break;
    case 2:
        choice = 4;
        name = (d == 0 || d == 3) ? "U2S-KBX62" : (d == 6 || d == 7) ? "U2S-WHG40" : "U2S";
        break;
    default:
        choice = 3;
        name = "T2S-KBX62";
        break;
    }
    telegram.m_org = choice;
    telegram.m_typeName.assign(name);
    if ((telegram.m_status & 0x0F) != 0)
        telegram.m_typeName += '#';
}

} // namespace monitor
