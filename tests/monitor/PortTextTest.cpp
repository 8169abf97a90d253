#include "monitor/PortText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SPortCase {
    const char* comboText;
    const char* port;
};

class PortNameFromComboText : public testing::TestWithParam<SPortCase> {};

TEST_P(PortNameFromComboText, CutsAtTheFirstBlankDashBlank) {
    EXPECT_EQ(monitor::PortNameFromComboText(GetParam().comboText), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    ComboTexts, PortNameFromComboText,
    testing::Values(
        // Entries the port list builds: the name and up to two additions.
        SPortCase{"/dev/ttyUSB0", "/dev/ttyUSB0"},
        SPortCase{"/dev/ttyUSB0 - FT4ABC12A", "/dev/ttyUSB0"},
        SPortCase{"/dev/ttyUSB0 - FT4ABC12A - Transceiver", "/dev/ttyUSB0"},
        SPortCase{"COM3 - Receiver", "COM3"},
        // Paths with dashes of their own stay whole.
        SPortCase{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9-if00-port0",
                  "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9-if00-port0"},
        SPortCase{"/dev/serial/by-id/usb-FTDI-if00-port0 - FT4ABC12A - Transceiver",
                  "/dev/serial/by-id/usb-FTDI-if00-port0"},
        SPortCase{"/tmp/corvane-module", "/tmp/corvane-module"},
        SPortCase{"/dev/pts/7", "/dev/pts/7"},
        // A dash without blanks on both sides is no separator.
        SPortCase{"/dev/ttyS0 -x", "/dev/ttyS0 -x"}, SPortCase{"/dev/ttyS0- x", "/dev/ttyS0- x"},
        SPortCase{"", ""}, SPortCase{" - Transceiver", ""}));

} // namespace
