/*
 * Keeps the shared record list in one function-local static and exports PluginTestRecord, so
 * plug-ins loaded at run time can append to it.
 */
#include "PluginTestSupport.h"

#include <string>
#include <vector>

namespace plugintest {

std::vector<std::string>& Records() {
    static std::vector<std::string> records;
    return records;
}

} // namespace plugintest

extern "C" __attribute__((visibility("default"))) void PluginTestRecord(const char* event) {
    // A null event is recorded as an empty string.
    plugintest::Records().emplace_back(event ? event : "");
}
