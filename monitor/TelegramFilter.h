#pragma once
// Decides which received radio telegrams the monitor counts and shows: a table of lines,
// each with up to four criteria. Allow mode passes telegrams that match some line, Block
// mode those that match none. The cell texts shown to the user live in CFilterTable.

#include "linkwell/BasicTelegram.h"

#include <array>
#include <vector>

namespace monitor {

inline constexpr int kFilterLineCount = 100;

// Columns of the filter list; column 0 is a hidden spacer.
enum FilterColumn : int {
    FILTER_COL_DATA = 1,
    FILTER_COL_ID = 2,
    FILTER_COL_CHOICE = 3, // ORG, or the choice index of switch telegrams
    FILTER_COL_STATUS = 4,
};

struct FilterEntry {
    DWORD m_id = 0;
    DWORD m_org = 0;
    DWORD m_data = 0;
    DWORD m_status = 0;
    BYTE m_bData = 0;
    BYTE m_bId = 0;
    BYTE m_bStatus = 0;
    BYTE m_bOrg = 0;

    bool HasCriterion() const { return m_bData || m_bId || m_bStatus || m_bOrg; }
};

// Not thread-safe: owned and used by the user-interface thread.
class CTelegramFilter {
public:
    BYTE m_bEnabled = 0; // off: every telegram passes
    BYTE m_bBlock = 0;   // 0 Allow, 1 Block

    // The telegram after the choice-index step. ID and status are compared whole; the ORG
    // and status bytes against the 32-bit criteria (so a criterion above 0xFF never
    // matches); the data criterion against the data zero-extended to 64 bits.
    bool Passes(const TelegramStructure::BasicTelegram& telegram) const;

    // Column as FilterColumn. Returns true when no line has any enabled criterion any more.
    // A line or column out of range changes nothing.
    bool SetCriterion(int line, int column, DWORD value, bool enabled);

    // Every criterion off and zero; enabled flag and mode are left alone.
    void ClearAll();

    bool IsEmpty() const { return m_activeLines.empty(); }
    const FilterEntry& Entry(int line) const { return m_entries.at(line); }

private:
    static bool Matches(const FilterEntry& e, const TelegramStructure::BasicTelegram& t);
    void RefreshActiveLine(int line);

    std::array<FilterEntry, kFilterLineCount> m_entries{};
    // Lines holding at least one criterion, ascending, so a telegram only visits those.
    std::vector<int> m_activeLines;
};

} // namespace monitor
