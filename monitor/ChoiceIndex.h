#pragma once
// The choice index of a switch telegram: which kind of switch sent it, from the status
// bits 5..4 (and, for two-rocker switches, the top three data bits).

#include "linkwell/BasicTelegram.h"

#include <optional>
#include <string>

namespace monitor {

struct SChoiceIndex {
    BYTE index = 0;       // 1 to 4
    std::string typeName; // the product text, with "#" for a repeated telegram
};

// The choice index of an ORG 5 (RPS) telegram as its status and data give it; nothing for
// other telegrams. Reads m_org, m_status and m_data only.
std::optional<SChoiceIndex> ChoiceIndexOf(const TelegramStructure::BasicTelegram& telegram);

// For ORG 5 (RPS): m_org becomes the choice index 1 to 4 and the type name the product
// text, with "#" appended when the repeater count (status bits 3..0) is not 0. Other
// telegrams are left alone.
void ApplyChoiceIndex(TelegramStructure::BasicTelegram& telegram);

} // namespace monitor
