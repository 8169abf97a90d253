#pragma once
// The kinds of radio module the monitor knows. Only the receiver that reports subtelegrams
// changes the receive processing: its frames are one byte longer (status in frame byte 12,
// subtelegram count in byte 13). The can-transmit flag only enables the "Send telegram"
// commands.

#include "linkwell/Types.h"

#include <array>
#include <string_view>

namespace monitor {

struct ModuleType {
    DWORD m_id = 0;
    const char* m_name = ""; // shown in the module combo and stored in m_sReceiverType
    bool m_bCanTransmit = false;

    // The receiver that reports subtelegrams.
    bool ReportsSubtelegrams() const { return m_id == 1; }
};

// In the order of the module combo.
inline constexpr std::array<ModuleType, 3> kModuleTypes{{
    {0, "Transceiver/Receiver", true},
    {1, "ZPK (receiver - shows subtelegrams)", false},
    {2, "XTRLAB (transrceiver for laboratory)", true},
}};

// The entry whose name equals `name` exactly, or nullptr.
inline const ModuleType* FindModuleType(std::string_view name) {
    for (const ModuleType& type : kModuleTypes)
        if (name == type.m_name)
            return &type;
    return nullptr;
}

} // namespace monitor
