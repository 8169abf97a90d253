#pragma once
// The statistics window as data: one line of 19 cell texts and a colour per statistics
// entry, the line limit, the view's summary of overflow flags and the time-limit edit.
// The front end mirrors what Update reports; a line keeps its index until the list is
// emptied, and the line of an entry is found in constant time.

#include "monitor/ColumnSizing.h"
#include "monitor/MonitorDialogs.h"
#include "monitor/ProductStatistics.h"
#include "monitor/StatEntry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

inline constexpr int kStatColumnCount = 19;
using StatCells = std::array<std::string, kStatColumnCount>;

enum StatColumn : int {
    STAT_COL_NR = 0,
    STAT_COL_CHOICE = 1,
    STAT_COL_TYPE = 2,
    STAT_COL_DATA = 3,
    STAT_COL_ID = 4,
    STAT_COL_NUMBER = 5,
    STAT_COL_REP = 6,
    STAT_COL_DIFTIME = 7,
    STAT_COL_TLIMIT = 8, // the only editable column
    STAT_COL_TVIOLATION = 9,
    STAT_COL_TIME = 10,
    STAT_COL_DATE = 11,
    STAT_COL_MAXSUB = 12,
    STAT_COL_MINSUB = 13,
    STAT_COL_AVGSUB = 14,
    STAT_COL_MEAN = 15,
    STAT_COL_DEVIATION = 16,
    STAT_COL_STATUS = 17,
    STAT_COL_FLAGS = 18,
};

struct StatListColumn {
    const char* title;
    int width; // for the subtelegram columns see StatColumnWidth
    const char* toolTip;
    // The widest texts the column normally shows (see ColumnSizing::samples).
    std::vector<std::string_view> samples;
};

extern const std::array<StatListColumn, kStatColumnCount> kStatListColumns;

// Column width for the current module type: the three subtelegram columns are shown only
// for the receiver that reports subtelegrams.
int StatColumnWidth(int column, bool withSubtelegrams);
// The column for its width: keyed by its title, the design width of StatColumnWidth.
ColumnSizing StatColumnSizing(int column, bool withSubtelegrams);
// The "Heard by" column that a site's statistics get after the last column.
ColumnSizing StatReceiversColumnSizing();

// Line colours, 0x00BBGGRR.
inline constexpr DWORD kStatColourOverflow = 0xD8BFD8;
inline constexpr DWORD kStatColourWhite = 0xFFFFFF;
inline constexpr DWORD kStatColourYellow = 0xD2FAFA;

struct StatLine {
    StatCells cells;
    DWORD colour = kStatColourWhite;
    int entryNumber = 0; // StatEntry::m_number
    int org = 0;         // key of the entry
    DWORD id = 0;
    BYTE status = 0;
    // On a site port: the receivers that hear the entry's sender, each with the number of
    // its telegrams it heard ("floor-1 (12), floor-2 (3)"); empty on other ports.
    std::string receivers;
};

enum class StatLineAction {
    ListFull, // no line: the list is at its limit (the view flags got STAT_OVF_LIST_FULL)
    Appended, // a new line at index `line`
    Updated,  // the cells of line `line` changed
};

struct StatLineChange {
    StatLineAction action = StatLineAction::ListFull;
    int line = -1;
    bool colourChanged = false; // Updated only: the line turned to kStatColourOverflow
    bool scrollIntoView = false;
};

// User-interface thread only.
class CStatLines {
public:
    explicit CStatLines(int lineLimit = 500);

    // A new limit (at least 1) empties the list, as the settings dialog does.
    void SetLineLimit(int lineLimit);
    int LineLimit() const { return m_lineLimit; }

    // Writes or refreshes the line of `entry`: cells 1 to 7 and 9 to 18 and the receivers;
    // a new line also gets its number (cell 0) and colour. The entry's flags go into ViewFlags().
    StatLineChange Update(const StatEntry& entry, bool withSubtelegrams, bool autoscroll);

    // Empties the list and clears the view flags ("Clear Stat").
    void Clear();
    // Empties the list only; the flags stay.
    void ClearLines();

    const std::vector<StatLine>& Lines() const { return m_lines; }
    // Index of the line of the entry with this m_number, or -1.
    int FindLine(int entryNumber) const;

    // OR of the flags of all entries shown, plus STAT_OVF_LIST_FULL.
    DWORD ViewFlags() const { return m_viewFlags; }
    void ClearViewFlags() { m_viewFlags = 0; }

    // The texts of columns 1 to 7 and 9 to 18 of an entry; other cells are left alone.
    static void FormatCells(const StatEntry& entry, bool withSubtelegrams, StatCells& cells);
    // The receivers text of an entry (see StatLine::receivers).
    static void FormatReceivers(const StatEntry& entry, std::string& out);

    // TLimit text to milliseconds: blanks removed, empty means 0, nothing but digits, at
    // most INT_MAX; a value below 50 becomes 0. nullopt when refused.
    static std::optional<int> ParseTimeLimit(std::string_view text);

    // End of the in-place edit of the TLimit cell of `line`. Refused texts change nothing
    // (false). Otherwise the cell shows the value (empty for 0), the TViolation cell is
    // emptied and the limit goes to the entry, which gets queued for a refresh.
    bool EditTimeLimit(int line, std::string_view text, CProductStatistics& statistics,
                       IMonitorDialogs& dialogs);

private:
    int m_lineLimit;
    std::vector<StatLine> m_lines;
    std::vector<int> m_lineOfEntry; // by m_number; -1 for no line
    DWORD m_viewFlags = 0;
};

} // namespace monitor
