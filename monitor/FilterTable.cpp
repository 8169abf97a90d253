/*
 * Keeps the cell texts of the 100 filter lines beside the CTelegramFilter they drive. Each edit is
 * checked with ParseHexText, stored, and passed on as a criterion. The enable flag, the button
 * state, and whether the check-box handler has run together decide the caption. A load goes
 * through DeleteAll first, and Describe turns the cells into the log file's filter text.
 */
#include "monitor/FilterTable.h"

#include "monitor/HexText.h"

namespace monitor {

namespace {

// Cell returns a reference, so an invalid cell needs a string that lives as long as the program.
const std::string kEmpty;
constexpr const char* kEditCaption = "CRITICAL ERROR CORVANE VIEW";
constexpr const char* kLabels[4] = {"DATA:", "ID:", "CHOICE:", "STATUS:"};

void TrimRight(std::string& s, std::string_view chars) {
    const auto end = s.find_last_not_of(chars);
    s.erase(end == std::string::npos ? 0 : end + 1);
}

void Trim(std::string& s) {
    TrimRight(s, " ");
    const auto begin = s.find_first_not_of(' ');
    s.erase(0, begin == std::string::npos ? s.size() : begin);
}

} // namespace

CFilterTable::CFilterTable(CTelegramFilter& filter, IMonitorDialogs& dialogs)
    : m_filter(filter), m_dialogs(dialogs) {}

bool CFilterTable::ValidCell(int line, int column) {
    return line >= 0 && line < kFilterLineCount && column >= FILTER_COL_DATA &&
           column <= FILTER_COL_STATUS;
}

const std::string& CFilterTable::Cell(int line, int column) const {
    return ValidCell(line, column) ? m_cells[line][column - 1] : kEmpty;
}

bool CFilterTable::EditCell(int line, int column, std::string_view typed) {
    if (!ValidCell(line, column))
        return false;
    std::string text = NormaliseTypedHex(typed);
    const HexText hex = ParseHexText(text);
    if (hex.kind == HexTextKind::Invalid) {
        m_dialogs.ShowMessage("Inserted format: '" + text +
                                  "' was not correct. Please Insert data in hexadecimal format!",
                              kEditCaption, MessageIcon::Warning);
        return false;
    }
    // "0x" alone parses as Empty and is stored as an empty cell, so the criterion set below is
    // switched off.
    if (hex.kind == HexTextKind::Empty)
        text.clear(); // "0x" alone
    m_cells[line][column - 1] = text;
    // The filter is switched on before the criterion is set, so that a true result from
    // SetCriterion can switch it and its button off again.
    if (!m_filter.m_bEnabled) {
        m_buttonEnabled = true;
        SetFilterEnabled(true);
    }
    if (m_filter.SetCriterion(line, column, hex.value, !text.empty())) {
        SetFilterEnabled(false);
        m_buttonEnabled = false;
    }
    return true;
}

void CFilterTable::DeleteLine(int line) {
    if (line < 0 || line >= kFilterLineCount)
        return;
    for (int column = FILTER_COL_DATA; column <= FILTER_COL_STATUS; ++column) {
        m_cells[line][column - 1].clear();
        m_filter.SetCriterion(line, column, 0, false);
    }
    if (m_filter.IsEmpty()) {
        // The handler runs too: an unticked box must never leave the filter on.
        SetFilterEnabled(false);
        m_buttonEnabled = false;
    }
}

void CFilterTable::DeleteAll() {
    for (auto& line : m_cells)
        for (auto& cell : line)
            cell.clear();
    m_filter.ClearAll();
    SetFilterEnabled(false);
    m_buttonEnabled = false;
}

bool CFilterTable::AddFromLog(int column, std::string_view text) {
    if (column < FILTER_COL_DATA || column > FILTER_COL_STATUS)
        return false;
    // Only the first empty cell is tried; if EditCell refuses the text, no later line is tried.
    for (int line = 0; line < kFilterLineCount; ++line)
        if (m_cells[line][column - 1].empty())
            return EditCell(line, column, text);
    return false;
}

void CFilterTable::SetFilterEnabled(bool on) {
    m_filter.m_bEnabled = on ? 1 : 0;
    // From the first call on, the caption follows the filter state instead of the initial text.
    m_handlerApplied = true;
}

std::string CFilterTable::EnableButtonCaption() const {
    // Before the handler has run, the caption is "Enable Filter" with a capital F, whatever the
    // state.
    if (!m_handlerApplied)
        return "Enable Filter";
    return m_filter.m_bEnabled ? "Disable filter" : "Enable filter";
}

void CFilterTable::ApplyLoaded(bool block, const FilterCells& cells, const std::string& fileName,
                               const FilterCellLines* lines) {
    // DeleteAll first empties every cell and criterion and switches the filter off, so no old cell
    // survives a load.
    DeleteAll();
    SetBlockMode(block);
    for (int line = 0; line < kFilterLineCount; ++line) {
        for (int column = FILTER_COL_DATA; column <= FILTER_COL_STATUS; ++column) {
            const std::string& word = cells[line][column - 1];
            if (word.empty())
                continue;
            const HexText hex = ParseHexText(word);
            if (hex.kind == HexTextKind::Value)
                m_filter.SetCriterion(line, column, hex.value, true);
            else
                ReportInvalidWord(word, fileName, lines ? (*lines)[line][column - 1] : 0);
            // An invalid word is still stored, so it shows in its cell without taking effect as a
            // criterion.
            m_cells[line][column - 1] = word;
        }
    }
    m_buttonEnabled = true;
    SetFilterEnabled(true);
}

void CFilterTable::ReportInvalidWord(const std::string& word, const std::string& fileName,
                                     int fileLine) {
    std::string text = "The filter file contains invalid hex value!";
    // A file of 400 words: without its place the user cannot find the one to mend.
    if (!fileName.empty()) {
        text += "\n'" + fileName + "'";
        // A line of 0, as when no lines were passed, leaves the line number out of the message.
        if (fileLine > 0)
            text += ", line " + std::to_string(fileLine);
        text += ": '" + word + "'";
    }
    m_dialogs.ShowMessage(text, kProgramName, MessageIcon::Warning);
}

std::string CFilterTable::Describe() const {
    std::string text = " (";
    // For a line holding ID 0x12 and Status 0x1, the loop gives " (ID:0x12 and STATUS:0x1". Trim
    // then drops the leading blank, and the line closes with ") or", a line feed, 26 blanks and
    // "(".
    for (const auto& line : m_cells) {
        bool any = false;
        for (const auto& cell : line)
            any = any || !cell.empty();
        if (!any)
            continue;
        for (int i = 0; i < 4; ++i) {
            if (line[i].empty())
                continue;
            text += kLabels[i];
            text += line[i];
            text += " and ";
        }
        if (text.ends_with(" and "))
            text.erase(text.size() - 5);
        Trim(text);
        text += ") or\n";
        text.append(26, ' ');
        text += "(";
    }
    // Strips the last line's " or", line feed, blanks and "(", as any mix of those characters,
    // stopping at its ")". With no cells, the lone " (" goes too and the text is empty.
    TrimRight(text, " or\n\t(");
    return text;
}

std::string CFilterTable::DescribeForLog() const {
    return "\nFilter                  : " + Describe() + "\n";
}

} // namespace monitor
