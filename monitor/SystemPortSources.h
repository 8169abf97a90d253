#pragma once

#include "monitor/FtdiPortFinder.h"
#include "monitor/PortSources.h"

class CLinkwell;

namespace monitor {

// The ports the program really has: the library's listing of its current device, the USB
// modules that a separate library object of kind "DLP2232" lists, and the sysfs look-up of
// their channel B port. A failing listing (no USB module connected, no USB access) gives an
// empty list: the combo then shows what the other listing found.
//
// Threads: the user-interface thread. `link` must outlive this object.
class CSystemPortSources : public CPortSources {
public:
    explicit CSystemPortSources(CLinkwell& link, CFtdiPortFinder finder = CFtdiPortFinder());

    CStringArray SerialPorts() override;
    CStringArray UsbModules() override;
    std::optional<std::string> FindFtdiPort(const std::string& usbId) override;

private:
    CLinkwell& m_link;
    CFtdiPortFinder m_finder;
};

} // namespace monitor
