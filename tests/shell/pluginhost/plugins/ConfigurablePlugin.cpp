// A test plug-in whose exports are chosen when it is built (WITH_INIT, WITH_RUN,
// WITH_TELRECEIVED, WITH_TELRECEIVEDFROM, WITH_FILL, WITH_DESTROY: 0 or 1). Every call is
// recorded as "<name>:<export>"; TelReceived adds the telegram's ID
// ("Alpha:TelReceived:0x123456"), TelReceivedFrom the ID and the receiver
// ("Gamma:TelReceivedFrom:0x123456:floor-2") and FillLogColumnText appends one entry
// (column 13, the plug-in's name).

#include "PluginTestRecord.h"
#include "PluginVersion.h"

#include "plugins/kit/CorvanePlugin.h"

#include <cstdio>
#include <string>

namespace {

void Record(const char* what) {
    PluginTestRecord((std::string(kPluginVersion.ProductName()) + ":" + what).c_str());
}

} // namespace

#if WITH_INIT
extern "C" int InitPlugIn() {
    Record("InitPlugIn");
    return 0;
}
#endif

#if WITH_RUN
extern "C" void RunPlugin() {
    Record("RunPlugin");
}
#endif

#if WITH_TELRECEIVED
extern "C" void TelReceived(TelegramStructure::BasicTelegram* telegram) {
    char id[32];
    std::snprintf(id, sizeof id, "TelReceived:0x%X", static_cast<unsigned>(telegram->m_id));
    Record(id);
}
#endif

#if WITH_TELRECEIVEDFROM
extern "C" void TelReceivedFrom(TelegramStructure::BasicTelegram* telegram,
                                const std::string* receiver) {
    char id[32];
    std::snprintf(id, sizeof id, "TelReceivedFrom:0x%X:", static_cast<unsigned>(telegram->m_id));
    Record((id + *receiver).c_str());
}
#endif

#if WITH_FILL
extern "C" void FillLogColumnText(LogColumnTextList* list) {
    Record("FillLogColumnText");
    list->push_back({13, kPluginVersion.ProductName()});
}
#endif

#if WITH_DESTROY
extern "C" void DestroyPlugIn() {
    Record("DestroyPlugIn");
}
#endif
