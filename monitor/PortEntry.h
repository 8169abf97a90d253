#pragma once

#include <string>

namespace monitor {

// One port of the port combo, with what is known about the module behind it.
struct PortEntry {
    std::string m_port;   // device path as listed (or as the user typed it)
    std::string m_usbId;  // identifier of the dual-channel USB module on this port, or empty
    std::string m_module; // "Transceiver", "Receiver" or empty: the last detection's result
    bool m_bSeen = false; // listed by the refresh under way
};

} // namespace monitor
