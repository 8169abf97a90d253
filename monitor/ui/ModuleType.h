#pragma once

#include <array>
#include <string_view>

// The kinds of radio module the monitor works with. Only the receiver that reports
// subtelegrams (id 1) changes the receive processing: its frames are one byte longer and
// carry the status and the subtelegram count.
struct ModuleType {
    int m_id;
    const char* m_name; // shown in the module combo and stored in m_sReceiverType
    bool m_bCanTransmit;
};

inline constexpr int kModuleTypeSubtelegramReceiver = 1;

inline constexpr std::array<ModuleType, 3> kModuleTypes{{
    {0, "Transceiver/Receiver", true},
    {1, "ZPK (receiver - shows subtelegrams)", false},
    {2, "XTRLAB (transrceiver for laboratory)", true},
}};

// The entry named `name`, or the first entry when no name matches.
inline const ModuleType& FindModuleType(std::string_view name) {
    for (const ModuleType& type : kModuleTypes)
        if (name == type.m_name)
            return type;
    return kModuleTypes.front();
}
