// A library that has every export of a plug-in but whose GetPluginInfo cannot give its
// information (returns -1): no plug-in.

#include "PluginTestRecord.h"

#include "plugins/kit/CorvanePlugin.h"

extern "C" int GetPluginInfo(std::string* name, std::string* version, std::string* created,
                             std::string* description) {
    if (name && version && created && description)
        *name = "InfoFails";
    return -1;
}

extern "C" int InitPlugIn() {
    PluginTestRecord("InfoFails:InitPlugIn");
    return 0;
}

extern "C" void TelReceived(TelegramStructure::BasicTelegram*) {
    PluginTestRecord("InfoFails:TelReceived");
}

extern "C" void DestroyPlugIn() {
    PluginTestRecord("InfoFails:DestroyPlugIn");
}
