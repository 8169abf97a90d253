#pragma once

#include "linkwell/DeviceBase.h"

#include <memory>
#include <string>

namespace linkwell {
// The back end for an upper-cased device name, or null for an unknown name.
std::unique_ptr<CDeviceBase> CreateDevice(const std::string& upperName);
} // namespace linkwell
