#include "DeviceFactory.h"

#include "linkwell/DLP2232Device.h"
#include "linkwell/SerialDevice.h"

namespace linkwell {

std::unique_ptr<CDeviceBase> CreateDevice(const std::string& upperName) {
    if (upperName == "DLP2232")
        return std::make_unique<CDLP2232Device>();
    if (upperName == "SERIAL")
        return std::make_unique<CSerialDevice>();
    return nullptr;
}

} // namespace linkwell
