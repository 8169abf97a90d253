#pragma once
// The program's interface for plug-ins: InitCorvaneAPI fills a table of three entry points.
// Plug-ins are built with the same compiler and standard library as the program, so texts
// and lists cross the boundary as std::string and std::vector<std::string>.

#include "modulcom/CorvaneExport.h"
#include "modulcom/ModulCom.h"

#include "linkwell/Types.h"

#include <string>
#include <vector>

struct ModuleApiTable {
    // The module object (ModulCom::ref(nullptr); created on first use).
    ModulCom* (*GetModulCom)();
    // Adds a line to the monitor's log window: column 0 gets the next line number, column i
    // (1 <= i < n) the i-th text, n being the smaller of the column count and the number of
    // texts; the first text is never shown. `colour` is 0x00BBGGRR, 0 for the automatic white
    // and light-yellow alternation. Returns n; 0 when nothing was added (no texts, or no
    // monitor window).
    int (*AddLogLine)(std::vector<std::string> texts, DWORD colour);
    // Inserts a column before the raw-byte columns of the log window with the heading, the
    // tool tip of its header and the width in pixels. Returns its index (used in
    // FillLogColumnText), or -1 when there is no monitor window.
    int (*AddLogColumn)(std::string heading, std::string toolTip, int width);
};

// Fills `table` and returns 1; returns 0 and writes nothing for a null table. Called on the
// user-interface thread, like every entry of the table.
extern "C" CORVANE_API int InitCorvaneAPI(ModuleApiTable* table);
