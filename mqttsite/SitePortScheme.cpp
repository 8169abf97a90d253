/*
 * Registers the "mqtt" and "mqtts" port schemes so either opens a CMqttSiteDevice carrying the
 * given log function.
 */
#include "SitePortScheme.h"

#include "MqttSiteDevice.h"
#include "linkwell/PortSchemes.h"

namespace mqttsite {

bool RegisterSitePortScheme(std::function<void(const std::string&)> log) {
    auto factory = [log]() -> std::unique_ptr<CDeviceBase> {
        return std::make_unique<CMqttSiteDevice>(log);
    };
    // True only if both succeed; a failed "mqtt" registration skips "mqtts" altogether.
    return linkwell::RegisterPortScheme("mqtt", factory) &&
           linkwell::RegisterPortScheme("mqtts", factory);
}

} // namespace mqttsite
