// A minimal plug-in for the tests: it is linked against the serial link library only and
// leaves InitCorvaneAPI and ModulCom's members undefined, to be bound to the program that
// loads it, as a real plug-in is.

#include "modulcom/CorvaneApi.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
ModuleApiTable g_api{};
}

// Fills the API table; 1 when the program's InitCorvaneAPI did.
PROBE_EXPORT int ProbeInit() {
    return InitCorvaneAPI(&g_api);
}

PROBE_EXPORT ModulCom* ProbeModulCom() {
    return g_api.GetModulCom();
}

PROBE_EXPORT int ProbeAddColumn(const char* heading, int width) {
    return g_api.AddLogColumn(heading, std::string("Probe column ") + heading, width);
}

PROBE_EXPORT int ProbeAddLine(const char* first, const char* second, DWORD colour) {
    return g_api.AddLogLine({"ignored", first, second}, colour);
}

// Sends a framed telegram through the program's module object, logged.
PROBE_EXPORT int ProbeSend(TelegramStructure::BasicTelegram* telegram) {
    return g_api.GetModulCom()->SendTelegram(telegram, 1);
}
