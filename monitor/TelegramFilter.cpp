/*
 * Keeps the filter table together with a sorted list of the lines that hold any criterion.
 * SetCriterion edits one cell and then refreshes that line's place in the list. Passes visits only
 * listed lines, stops at the first match and then applies the Allow or Block mode. ClearAll
 * empties both at once, so the list never names a line without criteria.
 */
#include "monitor/TelegramFilter.h"

#include <algorithm>

namespace monitor {

using TelegramStructure::BasicTelegram;

// A line matches only when every enabled criterion equals the telegram's field. A line with
// nothing enabled would match everything, which is why only listed lines are tried.
bool CTelegramFilter::Matches(const FilterEntry& e, const BasicTelegram& t) {
    if (e.m_bId && e.m_id != t.m_id)
        return false;
    // The telegram's data is never negative (at most six bytes), so a 32-bit criterion is
    // widened without sign; that makes four-byte data a plain 32-bit comparison.
    if (e.m_bData && static_cast<std::int64_t>(e.m_data) != t.m_data)
        return false;
    if (e.m_bOrg && e.m_org != t.m_org)
        return false;
    if (e.m_bStatus && e.m_status != t.m_status)
        return false;
    return true;
}

bool CTelegramFilter::Passes(const BasicTelegram& telegram) const {
    if (!m_bEnabled)
        return true;
    bool matched = false;
    for (int line : m_activeLines) {
        if (Matches(m_entries[line], telegram)) {
            matched = true;
            break;
        }
    }
    // With the filter on and no active line, nothing matches, so Allow mode passes nothing and
    // Block mode passes everything.
    return m_bBlock ? !matched : matched;
}

bool CTelegramFilter::SetCriterion(int line, int column, DWORD value, bool enabled) {
    if (line < 0 || line >= kFilterLineCount)
        return IsEmpty();
    FilterEntry& e = m_entries[line];
    const BYTE flag = enabled ? 1 : 0;
    switch (column) {
    case FILTER_COL_DATA:
        e.m_data = value;
        e.m_bData = flag;
        break;
    case FILTER_COL_ID:
        e.m_id = value;
        e.m_bId = flag;
        break;
    case FILTER_COL_CHOICE:
        e.m_org = value;
        e.m_bOrg = flag;
        break;
    case FILTER_COL_STATUS:
        e.m_status = value;
        e.m_bStatus = flag;
        break;
    default:
        return IsEmpty();
    }
    RefreshActiveLine(line);
    return IsEmpty();
}

void CTelegramFilter::ClearAll() {
    m_entries.fill(FilterEntry{});
    m_activeLines.clear();
}

void CTelegramFilter::RefreshActiveLine(int line) {
    const auto pos = std::lower_bound(m_activeLines.begin(), m_activeLines.end(), line);
    const bool listed = pos != m_activeLines.end() && *pos == line;
    const bool active = m_entries[line].HasCriterion();
    if (active && !listed)
        m_activeLines.insert(pos, line);
    else if (!active && listed)
        m_activeLines.erase(pos);
}

} // namespace monitor
