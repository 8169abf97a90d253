// A shared library that is no plug-in: it has no GetPluginInfo, though it has other exports
// with plug-in names.

#include "PluginTestRecord.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int InitPlugIn() {
    PluginTestRecord("NotAPlugin:InitPlugIn");
    return 0;
}

EXPORT void DestroyPlugIn() {
    PluginTestRecord("NotAPlugin:DestroyPlugIn");
}
