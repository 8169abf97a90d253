#pragma once

#include "monitor/ColumnSizing.h"
#include "monitor/ColumnWidthScaler.h"
#include "monitor/ColumnWidthTable.h"
#include "monitor/LogRow.h"
#include "monitor/SettingsStore.h"

#include <string_view>

namespace monitor {

// The log list's columns as their widths know them. The base layout is the list without
// plug-in or receiver columns: the named columns 0 to 12, then the raw-byte columns "B-0" to
// "B-31". Named columns are keyed by their titles, raw-byte columns by "B-<byte>", the
// receiver column by "Receiver" and a plug-in's column by CColumnWidthTable::PluginKey.
//
// Earlier versions saved the widths as one block by column position (the settings'
// LogColWidth), which a plug-in or receiver column shifted; FromBlock and ToBlock translate
// between that block, read as the base layout, and the width table.
//
// Plain functions: any thread.
class CLogColumnLayout {
public:
    static constexpr int BASE_COLUMNS = kLogNamedColumnCount + kLogRawColumnCount;

    // The column at `position` (0 to BASE_COLUMNS - 1) of the base layout; design widths
    // from CSettingsStore::DefaultLogColWidths.
    static ColumnSizing Base(int position);
    static ColumnSizing Receiver();
    // A plug-in's column keeps the width the plug-in asked for as its default.
    static ColumnSizing Plugin(std::string_view heading, int width);

    // The user's widths in a block of an earlier version. A width equal to its column's
    // design default, or to that default scaled by `scaler` (what an earlier version saved
    // for a column nobody touched), is a default and not taken, so such a column gets the
    // default of this version in this font.
    static CColumnWidthTable FromBlock(const CSettingsStore::ColumnWidths& block,
                                       const CColumnWidthScaler& scaler);
    // The block for the table: its widths at the base positions, the design defaults
    // elsewhere (so that an empty table gives the block FromBlock reads as empty).
    static CSettingsStore::ColumnWidths ToBlock(const CColumnWidthTable& table);

    // At start: a settings file without log widths by key (one of an earlier version, or
    // one whose log columns all had their defaults) gets them from its block.
    static void AdoptBlock(CSettingsStore& settings, const CColumnWidthScaler& scaler);
    // Before saving: the block follows the table, for the programs that read only the block.
    static void UpdateBlock(CSettingsStore& settings);
};

} // namespace monitor
