#pragma once

#include "linkwell/DeviceBase.h"
#include "linkwell/linkwell_export.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Port names that bring their own back end: "<scheme>://..." (for example a site on a
// message broker). A library outside Linkwell registers its scheme once at start-up, so that
// Linkwell itself needs none of that back end's dependencies; CLinkwell::Open then uses the
// registered back end for such a port name instead of the one chosen by device name.
//
// Threads: registration and look-up may happen from any thread (the table is locked).
namespace linkwell {

using PortDeviceFactory = std::function<std::unique_ptr<CDeviceBase>()>;

// Registers (or replaces) the back end for port names starting with "<scheme>://"; the
// scheme is compared case-insensitively. An empty scheme or an empty factory is refused
// (FALSE).
LINKWELL_EXPORT BOOL RegisterPortScheme(const std::string& scheme, PortDeviceFactory factory);
// Removes the scheme; FALSE when it was not registered.
LINKWELL_EXPORT BOOL UnregisterPortScheme(const std::string& scheme);
// The registered schemes, in lower case and in alphabetical order.
LINKWELL_EXPORT std::vector<std::string> RegisteredPortSchemes();
// A new back end for `port` when its scheme is registered, else null.
LINKWELL_EXPORT std::unique_ptr<CDeviceBase> CreateDeviceForPort(const std::string& port);

} // namespace linkwell
