#pragma once
// The choice index of a switch telegram: which kind of switch sent it, from the status
// bits 5..4 (and, for two-rocker switches, the top three data bits).

#include "linkwell/BasicTelegram.h"

namespace monitor {

// For ORG 5 (RPS): m_org becomes the choice index 1 to 4 and the type name the product
// text, with "#" appended when the repeater count (status bits 3..0) is not 0. Other
// telegrams are left alone.
void ApplyChoiceIndex(TelegramStructure::BasicTelegram& telegram);

} // namespace monitor
