#include "monitor/ChoiceIndex.h"

#include <cstdint>

namespace monitor {

std::optional<SChoiceIndex> ChoiceIndexOf(const TelegramStructure::BasicTelegram& telegram) {
    if (telegram.m_org != TelegramStructure::ORG_RPS)
        return std::nullopt;
    const int t = (telegram.m_status >> 4) & 3;
    const auto d = static_cast<int>((static_cast<std::uint64_t>(telegram.m_data) >> 29) & 7);
    SChoiceIndex choice;
    switch (t) {
    case 0:
        choice.index = 2;
        choice.typeName = "U1S-KBX61";
        break;
    case 1:
        choice.index = 1;
        choice.typeName = "T1S-KBX61";
        break;
    case 2:
        choice.index = 4;
        choice.typeName = (d == 0 || d == 3)   ? "U2S-KBX62"
                          : (d == 6 || d == 7) ? "U2S-WHG40"
                                               : "U2S";
        break;
    default:
        choice.index = 3;
        choice.typeName = "T2S-KBX62";
        break;
    }
    if ((telegram.m_status & 0x0F) != 0)
        choice.typeName += '#';
    return choice;
}

void ApplyChoiceIndex(TelegramStructure::BasicTelegram& telegram) {
    std::optional<SChoiceIndex> choice = ChoiceIndexOf(telegram);
    if (!choice)
        return;
    telegram.m_org = choice->index;
    telegram.m_typeName = std::move(choice->typeName);
}

} // namespace monitor
