/*
 * Lays out the monitor's log list on a CLogListModel: the named columns, then any plug-in or
 * receiver columns, then the raw-byte columns, with m_firstByteColumn and m_lastColumn tracking
 * where the raw bytes start and where the list ends. MakeLine and AddLogLine turn monitor rows and
 * plug-in lines into model lines at those positions. m_columns holds one sizing spec per column
 * for the view, and the copy functions read back the raw-byte cells of a line.
 */
#include "monitor/ui/LogList.h"

#include "monitor/LogColumnLayout.h"

#include <algorithm>

namespace {

// Decodes the bytes as UTF-8 using the string's own size, so no terminating zero is needed.
QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CLogList::CLogList(int lineLimit) {
    for (const monitor::LogListColumn& column : monitor::kLogListColumns)
        m_model.InsertColumn(-1, QString::fromLatin1(column.title),
                             QString::fromLatin1(column.toolTip));
    // Raw-byte columns are titled B-0, B-1 and so on, after the named columns.
    for (int byte = 0; byte < RAW_COLUMNS; ++byte)
        m_model.InsertColumn(-1, QStringLiteral("B-%1").arg(byte),
                             QStringLiteral("Raw frame byte %1").arg(byte));
    m_model.SetLineLimit(lineLimit);
    for (int column = 0; column < monitor::CLogColumnLayout::BASE_COLUMNS; ++column)
        m_columns.push_back(monitor::CLogColumnLayout::Base(column));
}

CLogListModel::SNewLine CLogList::MakeLine(const monitor::LogRow& row,
                                           const ExtraCells& extra) const {
    CLogListModel::SNewLine line;
    line.colour = row.colour;
    // At most RAW_COLUMNS raw bytes are placed; for example with the first raw-byte column at 13
    // and a 5-byte frame the line gets 18 texts, and with 40 bytes only 32 are shown.
    const int rawShown = std::min<int>(static_cast<int>(row.raw.size()), RAW_COLUMNS);
    line.texts.resize(
        static_cast<std::size_t>(rawShown > 0 ? m_firstByteColumn + rawShown : NAMED_COLUMNS));
    for (int column = 0; column < NAMED_COLUMNS; ++column)
        line.texts[static_cast<std::size_t>(column)] =
            FromStd(row.cells[static_cast<std::size_t>(column)]);
    for (int byte = 0; byte < rawShown; ++byte)
        line.texts[static_cast<std::size_t>(m_firstByteColumn + byte)] =
            FromStd(row.raw[static_cast<std::size_t>(byte)]);
    // Without raw bytes the texts stop at the named columns, which end before the receiver column,
    // so the vector is grown to reach it; the model fills any cells left short with empty text.
    if (m_receiverColumn >= 0 && !row.receiver.empty()) {
        const auto column = static_cast<std::size_t>(m_receiverColumn);
        if (column >= line.texts.size())
            line.texts.resize(column + 1);
        line.texts[column] = FromStd(row.receiver);
    }
    for (const auto& [column, text] : extra) {
        // Columns past m_lastColumn are skipped, so a plug-in cell never makes a line longer than
        // the list.
        if (column < 0 || column > m_lastColumn)
            continue;
        if (static_cast<std::size_t>(column) >= line.texts.size())
            line.texts.resize(static_cast<std::size_t>(column) + 1);
        line.texts[static_cast<std::size_t>(column)] = FromStd(text);
    }
    return line;
}

int CLogList::AppendLines(const std::vector<CLogListModel::SNewLine>& lines) {
    return m_model.AppendLines(lines);
}

int CLogList::AddLogLine(const std::vector<std::string>& texts, DWORD colour,
                         const std::string& number) {
    const int n = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(m_model.ColumnCount()), texts.size()));
    // Here n counts texts including the unused first one, so a single text gives a line with only
    // its number.
    if (n == 0)
        return 0;
    const int row = m_model.AppendLine(FromStd(number), colour);
    std::vector<QString> cells;
    cells.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i < n; ++i)
        cells.push_back(FromStd(texts[static_cast<std::size_t>(i)]));
    m_model.SetItemTexts(row, 1, cells);
    return n;
}

int CLogList::AddLogColumn(const std::string& heading, const std::string& toolTip, int width) {
    return InsertBeforeBytes(monitor::CLogColumnLayout::Plugin(heading, width), heading, toolTip);
}

int CLogList::ShowReceiverColumn() {
    if (m_receiverColumn < 0)
        m_receiverColumn = InsertBeforeBytes(monitor::CLogColumnLayout::Receiver(), "Receiver",
                                             "The receiver of the site that heard the telegram");
    return m_receiverColumn;
}

int CLogList::InsertBeforeBytes(monitor::ColumnSizing spec, const std::string& heading,
                                const std::string& toolTip) {
    // Every inserted column goes at the current first raw-byte column, so columns inserted
    // earlier, the receiver column among them, keep their indices and only the raw-byte columns
    // shift right.
    const int column = m_firstByteColumn;
    ++m_firstByteColumn;
    ++m_lastColumn;
    // Known before the model announces the column, so that the view can size it then.
    m_columns.insert(m_columns.begin() + column, std::move(spec));
    m_model.InsertColumn(column, FromStd(heading), FromStd(toolTip), Qt::AlignCenter);
    m_model.SetColumnEditable(column, false);
    return column;
}

const monitor::ColumnSizing& CLogList::Column(int column) const {
    static const monitor::ColumnSizing none;
    if (column < 0 || static_cast<std::size_t>(column) >= m_columns.size())
        return none;
    return m_columns[static_cast<std::size_t>(column)];
}

void CLogList::ClearLines() {
    m_model.Clear();
}

std::vector<std::pair<int, int>> CLogList::ModuleTypeWidths(bool subtelegrams) const {
    // Bytes 14 to 17 are counted from the first raw-byte column, so with it at 13 they are columns
    // 27 to 30; without subtelegrams only the count column is listed, with width 0.
    std::vector<std::pair<int, int>> widths{{COL_NUMSUBTEL, subtelegrams ? 20 : 0}};
    if (subtelegrams)
        for (int byte = 14; byte <= 17; ++byte)
            widths.emplace_back(m_firstByteColumn + byte, 20);
    return widths;
}

std::vector<QString> CLogList::RawCells(int line) const {
    std::vector<QString> cells;
    // Empty cells are skipped wherever they are, so the copied texts carry only the bytes the line
    // has.
    for (int column = m_firstByteColumn; column <= m_lastColumn; ++column) {
        QString text = m_model.ItemText(line, column);
        if (!text.isEmpty())
            cells.push_back(std::move(text));
    }
    return cells;
}

QString CLogList::CopyTextCsl(int line) const {
    const std::vector<QString> cells = RawCells(line);
    // For cells 0xA5 and 0x5A the text is 2,0xA5,0x5A, with a comma after every cell, the last
    // included.
    QString text = QString::number(cells.size()) + QLatin1Char(',');
    for (const QString& cell : cells)
        text += cell + QLatin1Char(',');
    return text;
}

QString CLogList::CopyTextTerm(int line) const {
    QString text;
    for (const QString& cell : RawCells(line))
        text += QLatin1Char('$') + (cell.startsWith(QLatin1String("0x")) ? cell.mid(2) : cell);
    return text;
}

QString CLogList::CopyTextRaw(int line) const {
    QString text;
    for (const QString& cell : RawCells(line))
        text += cell + QLatin1Char(' ');
    return text;
}

int CLogList::FilterColumnOf(int logColumn) {
    switch (logColumn) {
    case COL_DATA:
        return 1;
    case COL_ID:
        return 2;
    case COL_CHOICE:
        return 3;
    case COL_STATUS:
        return 4;
    default:
        return 0;
    }
}
