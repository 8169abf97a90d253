#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace sending {

// What the parameter fields of the command dialog hold when a command is sent.
struct STctParameters {
    DWORD baseId = 0;         // "Base ID", hexadecimal field
    DWORD modemRxId = 0;      // "Modem Rx ID"; only the low 16 bits are sent
    int sensitivityIndex = 0; // 0 LOW, 1 HIGH
    int testCodeIndex = 0;    // 0 to 7
};

// Which parameter controls a command uses. Controls not named stay disabled.
struct STctControls {
    bool baseId = false;
    bool baseIdReadOnly = false; // the field receives the answer instead of a value to send
    bool modemRxId = false;
    bool sensitivity = false;
    bool serialSpeed = false; // receives the answer
    bool testCode = false;
};

// The module commands of the command dialog: the names it lists, their command bytes (the
// ORG of the command telegram) and how the parameter fields become data bytes. Stateless.
class CTctCommandTable {
public:
    // The names in the order the dialog lists them; the first is selected at opening.
    static const std::vector<std::string>& ListedNames();
    // The command byte of `name`. Names the table does not know (among them "WAKE") give
    // 0xFF, the module's wake-up code.
    static BYTE CommandByte(std::string_view name);
    // The data bytes sent with `name`: 9 bytes, of which the first ones carry the
    // parameters; 8 zero bytes for WR_BOOTLOADER_START.
    static std::vector<BYTE> DataBytes(std::string_view name, const STctParameters& values);
    // The command must be confirmed by the user before it is sent.
    static bool NeedsConfirmation(std::string_view name);
    static STctControls Controls(std::string_view name);
    // Frames the command into `telegram` (kind 5). FALSE only when framing fails.
    static BOOL Build(std::string_view name, const STctParameters& values,
                      TelegramStructure::BasicTelegram& telegram);
};

} // namespace sending
