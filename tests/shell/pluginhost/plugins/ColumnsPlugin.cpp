// A test plug-in that works the monitor's log window through the program's API table:
// RunPlugin adds a column "Probe" and a line of its own; afterwards FillLogColumnText fills
// that column of every new log line with "P-<n>", n counting the lines it was asked for.

#include "PluginTestRecord.h"

#include "plugins/kit/CorvanePlugin.h"

#include <string>

namespace {

ModuleApiTable g_api{};
int g_column = -1;
int g_lines = 0;

} // namespace

extern "C" int InitPlugIn() {
    return 0;
}

extern "C" void RunPlugin() {
    if (InitCorvaneAPI(&g_api) != 1)
        return;
    if (g_column < 0)
        g_column = g_api.AddLogColumn("Probe", "Probe plug-in column", 60);
    const int written = g_api.AddLogLine({"not shown", "PLUGIN", "", "Probe line"}, 0);
    PluginTestRecord(("Columns:AddLogLine:" + std::to_string(written)).c_str());
}

extern "C" void FillLogColumnText(LogColumnTextList* list) {
    if (g_column >= 0)
        list->push_back({g_column, "P-" + std::to_string(++g_lines)});
}
