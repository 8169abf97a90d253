#include "DeviceFactory.h"

namespace linkwell {

std::unique_ptr<CDeviceBase> CreateDevice(const std::string& upperName) {
    (void)upperName;
    return nullptr;
}

} // namespace linkwell
