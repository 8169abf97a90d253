// A plug-in from before plug-ins declared their kit version: GetPluginInfo and InitPlugIn,
// no GetPluginKitVersion. Both record their calls, which must not come.

#include "PluginTestRecord.h"

#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int GetPluginInfo(std::string* name, std::string* version, std::string* created,
                         std::string* description) {
    PluginTestRecord("Undeclared:GetPluginInfo");
    *name = "Undeclared";
    *version = "1.0";
    *created = "Jan 13 2010 09:47:07";
    *description = "PAv1.0 Undeclared";
    return 0;
}

EXPORT int InitPlugIn() {
    PluginTestRecord("Undeclared:InitPlugIn");
    return 0;
}
