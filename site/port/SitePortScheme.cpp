/*
 * Registers one factory for both "mqtt" and "mqtts". If "mqtt" fails, "mqtts" is not tried. Each
 * opened port gets a new device with a copy of the log function.
 */
#include "site/port/SitePortScheme.h"

#include "linkwell/PortSchemes.h"
#include "site/port/MqttSiteDevice.h"

namespace site {

bool RegisterSitePortScheme(std::function<void(const std::string&)> log) {
    auto factory = [log]() -> std::unique_ptr<CDeviceBase> {
        return std::make_unique<CMqttSiteDevice>(log);
    };
    return linkwell::RegisterPortScheme("mqtt", factory) &&
           linkwell::RegisterPortScheme("mqtts", factory);
}

} // namespace site
