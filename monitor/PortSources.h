#pragma once

#include "linkwell/Types.h"

#include <optional>
#include <string>

namespace monitor {

// Where the port table's contents come from: the serial ports of the current library device,
// the identifiers of the connected dual-channel USB modules and the port of such a module.
// The program uses the library and sysfs (CSystemPortSources); tests give their own ports
// (pseudo-terminals, simulator links) and a fake sysfs tree.
//
// Threads: the user-interface thread.
class CPortSources {
public:
    virtual ~CPortSources() = default;
    // Device paths, in the order the combo shows them.
    virtual CStringArray SerialPorts() = 0;
    // Identifiers of the first channel of every connected module; empty when there is none.
    virtual CStringArray UsbModules() = 0;
    // The port of channel B of the module `usbId`, or nothing.
    virtual std::optional<std::string> FindFtdiPort(const std::string& usbId) = 0;
};

} // namespace monitor
