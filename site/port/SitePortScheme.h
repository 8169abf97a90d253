#pragma once
// Makes "mqtt://" and "mqtts://" port names open a site on a broker (CMqttSiteDevice).
// Programs call it once at start-up, before they open a port; the library itself stays
// free of the broker client.

#include <functional>
#include <string>

namespace site {

// `log` receives the site port's messages (connection lost, payloads skipped, ...); without
// one they go to the standard error stream. Thread: any; the log runs on network threads.
bool RegisterSitePortScheme(std::function<void(const std::string&)> log = {});

} // namespace site
