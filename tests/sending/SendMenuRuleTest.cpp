/*
 * Checks the rules behind the send menu: when its entries are enabled, and which command numbers
 * open which send dialog, in both directions.
 */
#include "sending/SendMenuRule.h"

#include <gtest/gtest.h>

using namespace sending;

namespace {

TEST(SendMenuRule, EnabledOnlyConnectedWithATransmitterAndTheDialogClosed) {
    // All eight combinations of the three flags. bits == 3 is the only one that is connected, can
    // transmit and has no dialog open.
    for (int bits = 0; bits < 8; ++bits) {
        const bool connected = bits & 1;
        const bool canTransmit = bits & 2;
        const bool open = bits & 4;
        EXPECT_EQ(CSendMenuRule::IsEnabled(connected, canTransmit, open), bits == 3)
            << connected << canTransmit << open;
    }
}

TEST(SendMenuRule, MapsTheSevenCommands) {
    // 599 and 608 lie just outside the range and 604 is the gap. Every mapped dialog must map back
    // to its own command number.
    for (int command = 599; command <= 608; ++command) {
        const auto dialog = CSendMenuRule::DialogFor(command);
        const bool known = command >= 600 && command <= 607 && command != 604;
        ASSERT_EQ(dialog.has_value(), known) << command;
        if (dialog) {
            EXPECT_EQ(CSendMenuRule::CommandOf(*dialog), command);
        }
    }
    EXPECT_EQ(CSendMenuRule::DialogFor(606), ESendDialog::TctCommand);
    EXPECT_EQ(CSendMenuRule::DialogFor(605), ESendDialog::TctFree);
}

} // namespace
