/*
 * Translates command names of the command dialog into telegrams: ListedNames gives the list,
 * CommandByte looks up the ORG in a fixed name-to-code table, DataBytes packs the parameter
 * fields, and Build hands both to the telegram's TCT framing. Controls and NeedsConfirmation tell
 * the dialog which fields to enable and when to ask before sending. Every lookup compares the
 * whole name and keeps no state.
 */
#include "sending/TctCommandTable.h"

#include <array>
#include <utility>

namespace sending {

namespace {

// Every command carries this many data bytes unless DataBytes shortens them.
constexpr size_t kDataBytes = 9;

// Every name the mapping knows; the list offers all but the two memory commands. WAKE is
// not among them on purpose: an unknown name maps to 0xFF, which is its code.
constexpr std::array<std::pair<std::string_view, BYTE>, 19> kCodes{{
    {"WR_BOOTLOADER_START", 0x00},
    {"WR_DB_TRACE_ON", 0x11},
    {"WR_DB_TRACE_OFF", 0x12},
    {"WR_DB_RESET_STATISTICS", 0x10},
    {"WR_TEST", 0x30},
    {"RD_DB_ERROR_STATISTICS", 0x50},
    {"RD_SYS_SERIAL_SPEED", 0x49},
    {"RD_IDBASE", 0x58},
    {"SET_IDBASE", 0x18},
    {"RD_RX_SENSITIVITY", 0x48},
    {"SET_RX_SENSITIVITY", 0x08},
    {"RD_SYS_SW_VERSION", 0x4B},
    {"RD_MODEM_STATUS", 0x68},
    {"MODEM_OFF", 0x2A},
    {"MODEM_ON", 0x28},
    {"SLEEP", 0x09},
    {"RESET", 0x0A},
    {"RD_DB_MEMORY", 0x51},
    {"WR_DB_MEMORY", 0x13},
}};

} // namespace

const std::vector<std::string>& CTctCommandTable::ListedNames() {
    // The two memory commands are left out here, while WAKE is listed although the code table
    // lacks it, so it is sent as 0xFF.
    static const std::vector<std::string> names{"WR_BOOTLOADER_START",
                                                "WR_DB_TRACE_ON",
                                                "WR_DB_TRACE_OFF",
                                                "WR_DB_RESET_STATISTICS",
                                                "WR_TEST",
                                                "RD_DB_ERROR_STATISTICS",
                                                "RD_SYS_SERIAL_SPEED",
                                                "RD_IDBASE",
                                                "SET_IDBASE",
                                                "RD_RX_SENSITIVITY",
                                                "SET_RX_SENSITIVITY",
                                                "RD_SYS_SW_VERSION",
                                                "RD_MODEM_STATUS",
                                                "MODEM_OFF",
                                                "MODEM_ON",
                                                "SLEEP",
                                                "WAKE",
                                                "RESET"};
    return names;
}

BYTE CTctCommandTable::CommandByte(std::string_view name) {
    // Linear search over the table; the first exact match wins.
    for (const auto& [known, code] : kCodes)
        if (known == name)
            return code;
    // Reached for every name not in the table.
    return 0xFF;
}

std::vector<BYTE> CTctCommandTable::DataBytes(std::string_view name, const STctParameters& values) {
    // Unused bytes stay zero, so a command without parameters sends nine zero bytes.
    std::vector<BYTE> data(kDataBytes, 0);
    if (name == "WR_BOOTLOADER_START") {
        data.resize(kDataBytes - 1);
    } else if (name == "SET_IDBASE") {
        // Most significant byte first: a base ID of 0x12345678 gives 12 34 56 78.
        data[0] = static_cast<BYTE>(values.baseId >> 24);
        data[1] = static_cast<BYTE>(values.baseId >> 16);
        data[2] = static_cast<BYTE>(values.baseId >> 8);
        data[3] = static_cast<BYTE>(values.baseId);
    } else if (name == "MODEM_ON") {
        // Only the low 16 bits are sent, high byte first: 0xABCD gives AB CD.
        data[0] = static_cast<BYTE>(values.modemRxId >> 8);
        data[1] = static_cast<BYTE>(values.modemRxId);
    } else if (name == "SET_RX_SENSITIVITY") {
        // The list index is sent as the byte itself: 0 for LOW, 1 for HIGH.
        data[0] = static_cast<BYTE>(values.sensitivityIndex);
    } else if (name == "WR_TEST") {
        data[0] = static_cast<BYTE>(values.testCodeIndex);
    }
    return data;
}

bool CTctCommandTable::NeedsConfirmation(std::string_view name) {
    return name == "WR_BOOTLOADER_START";
}

STctControls CTctCommandTable::Controls(std::string_view name) {
    STctControls controls;
    if (name == "SET_IDBASE") {
        controls.baseId = true;
    } else if (name == "RD_IDBASE") {
        controls.baseId = true;
        controls.baseIdReadOnly = true;
    } else if (name == "MODEM_ON") {
        controls.modemRxId = true;
    } else if (name == "SET_RX_SENSITIVITY" || name == "RD_RX_SENSITIVITY") {
        controls.sensitivity = true;
    } else if (name == "RD_SYS_SERIAL_SPEED") {
        controls.serialSpeed = true;
    } else if (name == "WR_TEST") {
        controls.testCode = true;
    }
    return controls;
}

BOOL CTctCommandTable::Build(std::string_view name, const STctParameters& values,
                             TelegramStructure::BasicTelegram& telegram) {
    const std::vector<BYTE> data = DataBytes(name, values);
    // The data count is 9, or 8 for the bootloader start, so it fits a byte.
    return telegram.encapsulateTCT(CommandByte(name), data.data(), static_cast<BYTE>(data.size()));
}

} // namespace sending
