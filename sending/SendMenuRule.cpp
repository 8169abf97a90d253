/*
 * Maps the send menu's command numbers to their dialogs and back; the two switches are inverses
 * over the seven dialogs.
 */
#include "sending/SendMenuRule.h"

namespace sending {

std::optional<ESendDialog> CSendMenuRule::DialogFor(int command) {
    switch (command) {
    case 600:
        return ESendDialog::Pushbutton;
    case 601:
        return ESendDialog::AnalogSensor;
    case 602:
        return ESendDialog::ContactSensor;
    case 603:
        return ESendDialog::WindowHandle;
    case 605:
        return ESendDialog::TctFree;
    case 606:
        return ESendDialog::TctCommand;
    case 607:
        return ESendDialog::TrtFree;
    // Any other number, 604 among them, opens no dialog.
    default:
        return std::nullopt;
    }
}

int CSendMenuRule::CommandOf(ESendDialog dialog) {
    switch (dialog) {
    case ESendDialog::Pushbutton:
        return 600;
    case ESendDialog::AnalogSensor:
        return 601;
    case ESendDialog::ContactSensor:
        return 602;
    case ESendDialog::WindowHandle:
        return 603;
    case ESendDialog::TctFree:
        return 605;
    case ESendDialog::TctCommand:
        return 606;
    case ESendDialog::TrtFree:
        return 607;
    }
    // Reached only for a value outside the enumerators, since every enumerator returns above.
    return 0;
}

} // namespace sending
