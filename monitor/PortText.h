#pragma once

#include <string>
#include <string_view>

namespace monitor {

// The device path in a text of the port combo. The combo lists a port as its name followed by
// up to two additions, each written as " - " and a description ("/dev/ttyUSB0 - FT4ABC12A -
// Transceiver"); the user may also type any path. The text is cut at the first " - " (blank,
// dash, blank): a bare dash belongs to the path, as in "/dev/serial/by-id/usb-FTDI-if00".
// A text without " - " is returned whole.
std::string PortNameFromComboText(std::string_view text);

} // namespace monitor
