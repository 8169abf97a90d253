#pragma once
// Port sources for tests: the ports and USB module identifiers the test names, and the
// channel-B look-up of a real CFtdiPortFinder on a tree the test builds.

#include "monitor/FtdiPortFinder.h"
#include "monitor/PortSources.h"

#include <filesystem>

class CFakePortSources : public monitor::CPortSources {
public:
    CStringArray m_ports;
    CStringArray m_usbIds;
    monitor::CFtdiPortFinder m_finder{"/nonexistent-sysfs", "/dev"};

    CStringArray SerialPorts() override { return m_ports; }
    CStringArray UsbModules() override { return m_usbIds; }
    std::optional<std::string> FindFtdiPort(const std::string& usbId) override {
        return m_finder.FindFtdiPort(usbId);
    }
};
