#pragma once

#include <optional>

namespace sending {

// The seven sending dialogs in the order of their menu commands.
enum class ESendDialog {
    Pushbutton,    // 600 "KBX 6x (RPS telegram)"
    AnalogSensor,  // 601 "SNV 7x (4BS telegram)"
    ContactSensor, // 602 "SNV 85 (1BS telegram)"
    WindowHandle,  // 603 "WHG40 (RPS telegram)"
    TctFree,       // 605 "TCT free"
    TctCommand,    // 606 "TCT for XTR32"
    TrtFree,       // 607 "TRT free"
};

// The "&Send telegram" menu: which dialog a command opens and when it is offered.
// Stateless.
class CSendMenuRule {
public:
    // The dialog of menu command `command` (600 to 603, 605 to 607), or nothing.
    static std::optional<ESendDialog> DialogFor(int command);
    static int CommandOf(ESendDialog dialog);
    // A send command is enabled only while connected, with a module type that can
    // transmit, and while its dialog is not open.
    static bool IsEnabled(bool connected, bool moduleCanTransmit, bool dialogOpen) {
        return connected && moduleCanTransmit && !dialogOpen;
    }
};

} // namespace sending
