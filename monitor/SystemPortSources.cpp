#include "monitor/SystemPortSources.h"

#include "linkwell/Linkwell.h"

namespace monitor {

CSystemPortSources::CSystemPortSources(CLinkwell& link, CFtdiPortFinder finder)
    : m_link(link), m_finder(std::move(finder)) {}

CStringArray CSystemPortSources::SerialPorts() {
    CStringArray ports;
    if (!m_link.EnumPorts(ports))
        ports.clear();
    return ports;
}

CStringArray CSystemPortSources::UsbModules() {
    // A library object of its own: the monitor's link keeps the device kind the user chose.
    CLinkwell usb;
    CStringArray ids;
    if (!usb.InitDevice("DLP2232") || !usb.EnumPorts(ids))
        ids.clear();
    return ids;
}

std::optional<std::string> CSystemPortSources::FindFtdiPort(const std::string& usbId) {
    return m_finder.FindFtdiPort(usbId);
}

} // namespace monitor
