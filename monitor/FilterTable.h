#pragma once
// The filter list as the user edits it: the cell texts of the 100 lines, the Allow/Block
// mode, the "Enable Filter" check box and the rules that turn edits into criteria of the
// CTelegramFilter. The front end shows the cells and button state it reads from here and
// re-reads them after every call.

#include "monitor/MonitorDialogs.h"
#include "monitor/TelegramFilter.h"

#include <array>
#include <string>
#include <string_view>

namespace monitor {

inline constexpr int kFilterColumnCount = 5;

struct FilterListColumn {
    const char* title;
    int width;
};

// Titles and widths of the filter list columns; column 0 is hidden.
inline constexpr std::array<FilterListColumn, kFilterColumnCount> kFilterListColumns{{
    {" ", 0},
    {"Data (hex)", 120},
    {"ID (hex)", 120},
    {"Choice Index (hex)", 120},
    {"Status (hex)", 120},
}};

// Cell texts of columns 1 to 4 (index 0 is column 1) of every filter line.
using FilterCells = std::array<std::array<std::string, 4>, kFilterLineCount>;
// For each cell of FilterCells, the line of its file it was read from (from 1; 0 unknown).
using FilterCellLines = std::array<std::array<int, 4>, kFilterLineCount>;

// Not thread-safe: user-interface thread. Keeps references to the filter and the dialogs,
// which must outlive it.
class CFilterTable {
public:
    CFilterTable(CTelegramFilter& filter, IMonitorDialogs& dialogs);

    // Column 1 to 4; any other line or column reads as empty.
    const std::string& Cell(int line, int column) const;
    const FilterCells& Cells() const { return m_cells; }

    // End of an in-place edit of a cell. Blanks are removed and "0x" is put in front; a
    // text that is no hexadecimal number of at most 32 bits is refused with a message and
    // the cell stays as it was (returns false). An empty text (or "0x" alone) empties the
    // cell and switches its criterion off. Any accepted edit switches the filter on; the
    // filter goes off again when no criterion is left.
    bool EditCell(int line, int column, std::string_view text);

    // Delete key on a line: empties its four cells.
    void DeleteLine(int line);
    // "&Delete all": every cell empty, every criterion off, filter off.
    void DeleteAll();
    // "Add to filter:" from the log list: the text goes into the first line whose cell in
    // `column` is empty, validated as an edited cell. False when refused or when every line
    // of that column is taken.
    bool AddFromLog(int column, std::string_view text);

    // "Allow" / "Block" radio buttons.
    void SetBlockMode(bool block) { m_filter.m_bBlock = block ? 1 : 0; }
    bool IsBlockMode() const { return m_filter.m_bBlock != 0; }

    // Handler of the "Enable Filter" check box (ticked or unticked by the user or by the
    // rules above).
    void SetFilterEnabled(bool on);
    bool IsFilterEnabled() const { return m_filter.m_bEnabled != 0; }
    bool IsEnableButtonEnabled() const { return m_buttonEnabled; }
    std::string EnableButtonCaption() const;

    // Replaces table and mode by the words of a filter file; `cells` holds the words of
    // columns 1 to 4 with "" for an empty cell. A word that is no valid hexadecimal number
    // is reported ("The filter file contains invalid hex value!", followed by `fileName`,
    // the word's line from `lines` and the word when a file name is given) and shown
    // without taking effect. The filter is switched on afterwards.
    void ApplyLoaded(bool block, const FilterCells& cells, const std::string& fileName = {},
                     const FilterCellLines* lines = nullptr);

    // The filter text for the log file: every line holding cells as "(LABEL:text and ...)",
    // lines joined by ") or", a line feed and 26 blanks. Empty without cells.
    std::string Describe() const;
    // The log file line "\nFilter                  : <Describe()>\n".
    std::string DescribeForLog() const;

private:
    static bool ValidCell(int line, int column);
    void ReportInvalidWord(const std::string& word, const std::string& fileName, int fileLine);

    CTelegramFilter& m_filter;
    IMonitorDialogs& m_dialogs;
    FilterCells m_cells;
    bool m_buttonEnabled = false;
    bool m_handlerApplied = false; // the caption follows the state once the handler ran
};

} // namespace monitor
