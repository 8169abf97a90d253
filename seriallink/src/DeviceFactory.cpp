#include "DeviceFactory.h"

#include "linkwell/SerialDevice.h"

namespace linkwell {

std::unique_ptr<CDeviceBase> CreateDevice(const std::string& upperName) {
    if (upperName == "SERIAL")
        return std::make_unique<CSerialDevice>();
    return nullptr;
}

} // namespace linkwell
