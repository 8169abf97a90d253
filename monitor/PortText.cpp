/*
 * Cuts a combo text at its first " - " to get the port path.
 */
#include "monitor/PortText.h"

namespace monitor {

std::string PortNameFromComboText(std::string_view text) {
    return std::string(text.substr(0, text.find(" - ")));
}

} // namespace monitor
