/*
 * Holds the statistics window as plain data: the column table, the width helpers and CStatLines,
 * which keeps one line per statistics entry. Update finds an entry's line through m_lineOfEntry,
 * which is indexed by StatEntry::m_number. It appends a new line while the list is under its limit
 * and otherwise only raises STAT_OVF_LIST_FULL. FormatCells and FormatReceivers then rewrite the
 * line's texts. EditTimeLimit is the only path that writes the TLimit cell, and it passes the new
 * limit on to CProductStatistics.
 */
#include "monitor/StatLines.h"

#include "monitor/LineFormat.h"
#include "monitor/TimeText.h"

#include <cstdio>
#include <limits>

namespace monitor {

// Rows follow the order of StatColumn, so kStatListColumns[STAT_COL_ID] is the ID column; the
// samples are the texts a column is sized for.
const std::array<StatListColumn, kStatColumnCount> kStatListColumns{{
    {"Nr", 25, "Statistic number", {"9999"}},
    // Radio telegrams only: a choice index or an ORG, one hexadecimal digit.
    {"Choice Index (calculated from RPS STATUS and CHOICE byte)",
     20,
     "Choice Index (calculated from RPS STATUS and CHOICE byte)",
     {"0xF"}},
    {"ProdType",
     80,
     "Type and name of the telegram calculated from CHOICE INDEX, STATUS BYTE, DATA BYTE. "
     "Sign # showes that the telegram is repeated",
     {"U2S-WHG40#", "T2S-KBX62#", "1BS-DQS50#", "4BS-SNV7x#", "UNKNOWN"}},
    {"Data (hex)", 80, "Data bytes (0-3)", {"0xFFFFFFFF"}},
    {"ID (hex)", 80, "ID bytes (0-3)", {"0xFFFFFFFF"}},
    {"Number", 50, "Number of original telegrams", {"999999"}},
    {"Rep", 50, "Number of repeated telegrams", {"999999"}},
    {"DifTime [s]",
     40,
     "Time difference between the last two received telegram with the same ID and CHOICE "
     "INDEX [s]",
     {"9999.999"}},
    {"TLimit[ms]", 50, "Upper time limit for time difference [ms]", {"9999999"}},
    {"TViolation",
     50,
     "Counter, how many times was the time difference between two telegrams higher than the "
     "upper time limit",
     {"99999"}},
    {"Time", 70, "Time", {"99:99:99.999"}},
    // As wide as the log list's "Date" column, which shows the same ten characters.
    {"Date", 50, "Date", {"99.99.9999"}},
    {"Max Sub", 25, "ZPK: Maximum sub telegrams", {"99"}},
    {"Min Sub", 25, "ZPK: Minimum sub telegrams", {"99"}},
    {"Average Sub", 40, "ZPK: Mean value of the sub telegrams count", {"99.99"}},
    {"MeanTimeDif [s]",
     50,
     "Mean of the time differences between the last received telegram with the same ID and "
     "CHOICE INDEX [s]",
     {"9999.99", "-1.00"}},
    {"Deviation",
     50,
     "Standard Deviation of the receiving time differences between the telegrams with the "
     "same ID and CHOICE INDEX",
     {"9999.99", "-1.00"}},
    {"Status (hex)", 37, "Status byte (RESERVED|RP_COUNTER)", {"0xFF"}},
    {"Flag overflow",
     50,
     "Indicates a statistical overflow. Each bit represents an overflow value From right to "
     "left:\n\n1bit: Overflow in the number of original telegrams\n2bit: Overflow in the "
     "number of repeated telegrams\n3bit: Overflow in the sum of time differences\n4bit: "
     "Overflow in the sum^2 time differences for deviance calc\n5bit: Overflow in the total "
     "number of correctly received telegrams",
     {"00000", "11111"}},
}};

int StatColumnWidth(int column, bool withSubtelegrams) {
    switch (column) {
    case STAT_COL_MAXSUB:
    case STAT_COL_MINSUB:
        return withSubtelegrams ? 20 : 0;
    case STAT_COL_AVGSUB:
        return withSubtelegrams ? 40 : 0;
    default:
        return column >= 0 && column < kStatColumnCount ? kStatListColumns[column].width : 0;
    }
}

ColumnSizing StatColumnSizing(int column, bool withSubtelegrams) {
    // An index outside the table gives a default ColumnSizing.
    if (column < 0 || column >= kStatColumnCount)
        return {};
    const StatListColumn& list = kStatListColumns[static_cast<std::size_t>(column)];
    return ColumnSizing{list.title, StatColumnWidth(column, withSubtelegrams), false, list.samples};
}

ColumnSizing StatReceiversColumnSizing() {
    return ColumnSizing{"Heard by", 120, false, {"floor-1 (99), floor-2 (99)"}};
}

namespace {

// Room for any double printed with "%.3lf" (up to 309 integer digits).
using Buffer = char[400];

// snprintf cuts a text longer than 399 characters, so the cell never gets more than that.
template <typename... Args> void Put(std::string& cell, const char* format, Args... args) {
    Buffer text;
    std::snprintf(text, sizeof text, format, args...);
    cell.assign(text);
}

} // namespace

// A limit of 0 or less is raised to 1, so the list can always hold at least one line.
CStatLines::CStatLines(int lineLimit) : m_lineLimit(lineLimit < 1 ? 1 : lineLimit) {}

void CStatLines::SetLineLimit(int lineLimit) {
    // The list is emptied but the view flags are kept; Clear is the call that resets both.
    m_lineLimit = lineLimit < 1 ? 1 : lineLimit;
    ClearLines();
}

void CStatLines::ClearLines() {
    // Both containers are emptied together, so FindLine cannot hand out the index of a line that
    // no longer exists.
    m_lines.clear();
    m_lineOfEntry.clear();
}

void CStatLines::Clear() {
    ClearLines();
    m_viewFlags = 0;
}

// Gives -1 for a negative number and for a number past the map's end. It also gives -1 for numbers
// inside the map that never got a line, because resizing fills new slots with -1.
int CStatLines::FindLine(int entryNumber) const {
    if (entryNumber < 0 || static_cast<std::size_t>(entryNumber) >= m_lineOfEntry.size())
        return -1;
    return m_lineOfEntry[entryNumber];
}

// Leaves the Nr and TLimit cells alone. Update sets Nr once, when the line is created, and
// EditTimeLimit owns TLimit.
void CStatLines::FormatCells(const StatEntry& e, bool withSubtelegrams, StatCells& cells) {
    // Built for every received telegram: formatted by hand rather than through printf.
    using namespace linefmt;
    auto hex = [](std::string& cell, std::uint64_t value, int digits) {
        cell.assign("0x");
        AppendHex(cell, value, digits);
    };
    auto fixed = [](std::string& cell, double value, int precision) {
        cell.clear();
        AppendFixed(cell, value, precision);
    };
    hex(cells[STAT_COL_CHOICE], static_cast<unsigned>(e.m_org), 1);
    cells[STAT_COL_TYPE] = e.m_typeName;
    hex(cells[STAT_COL_DATA], e.m_data, 8);
    hex(cells[STAT_COL_ID], e.m_id, 1);
    fixed(cells[STAT_COL_NUMBER], e.NumberOfOriginalTelegram, 0);
    fixed(cells[STAT_COL_REP], e.NumberOfRepeatedTelegram, 0);
    fixed(cells[STAT_COL_DIFTIME], e.m_timeDifference, 3);
    // The violation count is shown only while the entry has a time limit; with no limit the cell
    // stays empty.
    cells[STAT_COL_TVIOLATION].clear();
    if (e.m_timeLimit != 0)
        AppendDec(cells[STAT_COL_TVIOLATION], e.m_violationCount);
    // Time and date come from the reception time of the last telegram.
    const SYSTEMTIME& t = e.m_prevTime;
    std::string& time = cells[STAT_COL_TIME];
    time.clear();
    CTimeText::AppendClockMs(time, t, '.');
    std::string& date = cells[STAT_COL_DATE];
    date.clear();
    CTimeText::AppendDayFirstDate(date, t, 2);
    cells[STAT_COL_MAXSUB].clear();
    cells[STAT_COL_MINSUB].clear();
    cells[STAT_COL_AVGSUB].clear();
    if (withSubtelegrams) {
        AppendDec(cells[STAT_COL_MAXSUB], e.m_maxSub);
        AppendDec(cells[STAT_COL_MINSUB], e.m_minSub);
        AppendFixed(cells[STAT_COL_AVGSUB], e.m_meanSub, 2, 2);
    }
    cells[STAT_COL_MEAN].clear();
    AppendFixedZero(cells[STAT_COL_MEAN], e.m_meanTimeDifference, 2, 4);
    cells[STAT_COL_DEVIATION].clear();
    AppendFixedZero(cells[STAT_COL_DEVIATION], e.m_deviation, 2, 4);
    hex(cells[STAT_COL_STATUS], static_cast<unsigned>(e.m_status), 2);
    std::string& flags = cells[STAT_COL_FLAGS];
    // The cell shows bits 0..4 with bit 0 at the right, so m_flags 0x05 gives "00101".
    // STAT_OVF_LIST_FULL (bit 5) never appears here.
    flags.assign(5, '0');
    for (int bit = 0; bit < 5; ++bit)
        if (e.m_flags & (1u << bit))
            flags[4 - bit] = '1';
}

void CStatLines::FormatReceivers(const StatEntry& entry, std::string& out) {
    // An entry with no receivers leaves the text empty, and the summary report uses exactly that
    // emptiness to decide whether a port is a site.
    out.clear();
    for (const ReceiverCount& heard : entry.m_heardBy) {
        if (!out.empty())
            out += ", ";
        out += heard.name;
        out += " (";
        linefmt::AppendFixed(out, heard.count, 0);
        out += ')';
    }
}

StatLineChange CStatLines::Update(const StatEntry& entry, bool withSubtelegrams, bool autoscroll) {
    StatLineChange change;
    int line = FindLine(entry.m_number);
    if (line < 0) {
        const int count = static_cast<int>(m_lines.size());
        // At the limit the returned change keeps action ListFull and line -1, and nothing is
        // stored for the entry, so every later telegram of it lands here again.
        if (count >= m_lineLimit) {
            m_viewFlags |= STAT_OVF_LIST_FULL;
            return change;
        }
        StatLine& added = m_lines.emplace_back();
        // The shown number is 1-based: the first line, count 0, shows "1".
        Put(added.cells[STAT_COL_NR], "%d", count + 1);
        added.colour = entry.m_flags != 0 ? kStatColourOverflow
                       : (count % 2 != 0) ? kStatColourWhite
                                          : kStatColourYellow;
        added.entryNumber = entry.m_number;
        added.org = entry.m_org;
        added.id = entry.m_id;
        added.status = entry.m_status;
        if (entry.m_number >= 0) {
            if (static_cast<std::size_t>(entry.m_number) >= m_lineOfEntry.size())
                m_lineOfEntry.resize(entry.m_number + 1, -1);
            m_lineOfEntry[entry.m_number] = count;
        }
        line = count;
        change.action = StatLineAction::Appended;
    } else {
        change.action = StatLineAction::Updated;
        // The colour only ever turns to the overflow colour and never back. colourChanged tells
        // the front end to repaint just on that turn.
        if (entry.m_flags != 0 && m_lines[line].colour != kStatColourOverflow) {
            m_lines[line].colour = kStatColourOverflow;
            change.colourChanged = true;
        }
    }
    FormatCells(entry, withSubtelegrams, m_lines[line].cells);
    FormatReceivers(entry, m_lines[line].receivers);
    // View flags are ORed, so a flag seen once stays until Clear or ClearViewFlags.
    m_viewFlags |= entry.m_flags;
    change.line = line;
    // The first line is never scrolled to, even with autoscroll on.
    change.scrollIntoView = autoscroll && line > 0;
    return change;
}

// Blanks are skipped anywhere in the text, so "1 000" gives 1000 and an empty text gives 0. A
// value below 50 also becomes 0, so "30" gives 0. A sign or any other character refuses the whole
// text.
std::optional<int> CStatLines::ParseTimeLimit(std::string_view text) {
    std::int64_t value = 0;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (c < '0' || c > '9')
            return std::nullopt;
        // The value is checked after each digit. It therefore never exceeds INT_MAX before the
        // next multiplication, and ten times that still fits the 64-bit value.
        value = value * 10 + (c - '0');
        // A limit must fit the 32-bit field; a longer text is refused, not wrapped.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return value < 50 ? 0 : static_cast<int>(value);
}

bool CStatLines::EditTimeLimit(int line, std::string_view text, CProductStatistics& statistics,
                               IMonitorDialogs& dialogs) {
    if (line < 0 || static_cast<std::size_t>(line) >= m_lines.size())
        return false;
    const std::optional<int> limit = ParseTimeLimit(text);
    if (!limit)
        return false;
    StatLine& target = m_lines[line];
    // A limit of 0 means no limit and leaves the cell empty.
    target.cells[STAT_COL_TLIMIT] = *limit != 0 ? std::to_string(*limit) : std::string();
    target.cells[STAT_COL_TVIOLATION].clear();
    // The limit goes to the entry with this line's key. When SetTimeLimit reports a nonzero
    // result, an error is shown, but the cells stay changed and the call still returns true.
    if (statistics.SetTimeLimit(target.org, target.id, target.status, *limit) != 0)
        dialogs.ShowMessage(
            "FATAL ERROR: Couldn't identify product!!!? This should realy never happen!!!",
            kProgramName, MessageIcon::Error);
    return true;
}

} // namespace monitor
