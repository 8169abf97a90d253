#pragma once

#include "linkwell/DeviceBase.h"

#include <memory>
#include <string>

namespace linkwell {
// The back end for an upper-cased device name, or null for an unknown name.
std::unique_ptr<CDeviceBase> CreateDevice(const std::string& upperName);
// The back end that opens port names of the (lower-case) scheme `scheme`, as in
// "tcp://host:port", or null when no back end knows the scheme.
std::unique_ptr<CDeviceBase> CreatePortDevice(const std::string& scheme);
} // namespace linkwell
