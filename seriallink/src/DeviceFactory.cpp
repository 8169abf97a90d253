/*
 * Turns a device name or a port-name scheme into a new back end: "DLP2232" and "SERIAL" by name,
 * "tcp" and "rfc2217" by scheme; any other string gives null.
 */
#include "DeviceFactory.h"

#include "PortNameDevice.h"

#include "DLP2232Device.h"
#include "Rfc2217Device.h"
#include "TcpDevice.h"

namespace linkwell {

std::unique_ptr<CDeviceBase> CreateDevice(const std::string& upperName) {
    // Names are compared exactly, so the caller must upper-case them first.
    if (upperName == "DLP2232")
        return std::make_unique<CDLP2232Device>();
    if (upperName == "SERIAL")
        return std::make_unique<CPortNameDevice>();
    return nullptr;
}

std::unique_ptr<CDeviceBase> CreatePortDevice(const std::string& scheme) {
    if (scheme == "tcp")
        return std::make_unique<CTcpDevice>();
    if (scheme == "rfc2217")
        return std::make_unique<CRfc2217Device>();
    return nullptr;
}

} // namespace linkwell
