/*
 * Holds the log list as a Qt table model: a column list with titles, tool tips, alignment and an
 * editable flag, and a deque of lines whose cell count always equals the column count. Each line
 * made gets the next number of m_nextSerial. Clear stores that counter in m_clearSerial, so a
 * line's append index is its serial minus m_clearSerial, and the oldest lines are those with the
 * smallest serials. Appending beyond the line limit drops the oldest lines first. Sorting reorders
 * the deque and records in m_inAppendOrder whether it is still in serial order, which DropOldest
 * and LineOfAppendIndex use for a fast path.
 */
#include "monitor/ui/LogListModel.h"

#include "monitor/ui/ColumnSort.h"

#include <algorithm>
#include <string>

CLogListModel::CLogListModel(QObject* parent) : QAbstractTableModel(parent) {}

QColor CLogListModel::ToQColor(Colour colour) {
    // The colour packs red in the lowest byte, green in the next and blue in the third; 0x0000FF
    // gives pure red, 0xFFFFFF white.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// --- Columns -------------------------------------------------------------------------------

int CLogListModel::InsertColumn(int column, const QString& title, const QString& toolTip,
                                Qt::Alignment alignment) {
    const int count = ColumnCount();
    // An index outside 0 to ColumnCount, such as the -1 callers pass, appends the column at the
    // end.
    if (column < 0 || column > count)
        column = count;
    beginInsertColumns({}, column, column);
    m_columns.insert(m_columns.begin() + column, SColumn{title, toolTip, alignment, false});
    // Every existing line gets an empty cell at the same place, so cells and columns stay the same
    // size, which data and ItemText rely on when they index cells directly.
    for (auto& line : m_lines)
        line.cells.insert(line.cells.begin() + column, QString());
    endInsertColumns();
    return column;
}

int CLogListModel::ColumnCount() const {
    return static_cast<int>(m_columns.size());
}

bool CLogListModel::SetColumnTitle(int column, const QString& title) {
    if (!HasColumn(column))
        return false;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

QString CLogListModel::ColumnTitle(int column) const {
    return HasColumn(column) ? m_columns[column].title : QString();
}

bool CLogListModel::SetColumnToolTip(int column, const QString& toolTip) {
    if (!HasColumn(column))
        return false;
    m_columns[column].toolTip = toolTip;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

QString CLogListModel::ColumnToolTip(int column) const {
    return HasColumn(column) ? m_columns[column].toolTip : QString();
}

bool CLogListModel::SetColumnEditable(int column, bool editable) {
    if (!HasColumn(column))
        return false;
    m_columns[column].editable = editable;
    // The empty role list tells views that anything may have changed, so they ask flags again and
    // the edit state takes effect.
    if (!m_lines.empty())
        emit dataChanged(index(0, column), index(LineCount() - 1, column), {});
    return true;
}

bool CLogListModel::IsColumnEditable(int column) const {
    return HasColumn(column) && m_columns[column].editable;
}

// --- Lines ---------------------------------------------------------------------------------

void CLogListModel::SetLineLimit(int limit) {
    // A limit below 1 is raised to 1; lowering the limit drops the oldest lines at once.
    m_lineLimit = std::max(limit, 1);
    const auto max = static_cast<std::size_t>(m_lineLimit);
    if (m_lines.size() > max)
        DropOldest(m_lines.size() - max);
}

int CLogListModel::LineLimit() const {
    return m_lineLimit;
}

int CLogListModel::LineCount() const {
    return static_cast<int>(m_lines.size());
}

int CLogListModel::AppendLine(const QString& text, Colour colour) {
    const auto max = static_cast<std::size_t>(m_lineLimit);
    // With the list full, one line is dropped first so that after the append the count equals the
    // limit.
    if (m_lines.size() >= max)
        DropOldest(m_lines.size() - max + 1);
    SLine line = MakeLine({}, colour);
    if (!line.cells.empty())
        line.cells[0] = text;
    const int row = LineCount();
    beginInsertRows({}, row, row);
    m_lines.push_back(std::move(line));
    endInsertRows();
    return row;
}

int CLogListModel::AppendLines(const std::vector<SNewLine>& lines) {
    if (lines.empty())
        return -1;
    const auto max = static_cast<std::size_t>(m_lineLimit);
    // New lines that the later ones of the same batch would push out at once are skipped.
    const std::size_t skipped = lines.size() > max ? lines.size() - max : 0;
    // For example with a limit of 100, a batch of 250 skips its first 150 lines, adds 100 and
    // drops all 40 lines already shown; skipped lines take no serial, so they get no append index.
    const std::size_t added = lines.size() - skipped;
    if (m_lines.size() + added > max)
        DropOldest(m_lines.size() + added - max);
    const int first = LineCount();
    beginInsertRows({}, first, first + static_cast<int>(added) - 1);
    for (std::size_t i = skipped; i < lines.size(); ++i)
        m_lines.push_back(MakeLine(lines[i].texts, lines[i].colour));
    endInsertRows();
    // The returned row is counted after the drop, so it is the row of the first kept new line.
    return first;
}

bool CLogListModel::SetItemText(int line, int column, const QString& text) {
    if (!HasLine(line) || !HasColumn(column))
        return false;
    m_lines[line].cells[column] = text;
    const QModelIndex cell = index(line, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool CLogListModel::SetItemTexts(int line, int firstColumn, const std::vector<QString>& texts) {
    if (!HasLine(line) || !HasColumn(firstColumn))
        return false;
    // Texts beyond the last column are cut off: with 5 columns, firstColumn 3 and 4 texts, only 2
    // are copied. Since firstColumn is a valid column, n is 0 only for an empty texts vector.
    const std::size_t room = m_columns.size() - static_cast<std::size_t>(firstColumn);
    const std::size_t n = std::min(room, texts.size());
    if (n == 0)
        return true;
    auto& cells = m_lines[line].cells;
    std::copy_n(texts.begin(), n, cells.begin() + firstColumn);
    emit dataChanged(index(line, firstColumn), index(line, firstColumn + static_cast<int>(n) - 1),
                     {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool CLogListModel::SetLineColour(int line, Colour colour) {
    if (!HasLine(line))
        return false;
    m_lines[line].colour = colour;
    if (!m_columns.empty())
        emit dataChanged(index(line, 0), index(line, ColumnCount() - 1), {Qt::BackgroundRole});
    return true;
}

QString CLogListModel::ItemText(int line, int column) const {
    return HasLine(line) && HasColumn(column) ? m_lines[line].cells[column] : QString();
}

CLogListModel::Colour CLogListModel::LineColour(int line) const {
    return HasLine(line) ? m_lines[line].colour : 0;
}

void CLogListModel::Clear() {
    // Removing the rows, not resetting the model: a reset would also reset the views'
    // column widths.
    if (!m_lines.empty()) {
        beginRemoveRows({}, 0, LineCount() - 1);
        m_lines.clear();
        endRemoveRows();
    }
    // With no lines the list is trivially in append order; storing the next serial makes the next
    // appended line append index 0.
    m_inAppendOrder = true;
    m_clearSerial = m_nextSerial;
}

int CLogListModel::LineOfAppendIndex(int appendIndex) const {
    if (appendIndex < 0 || m_lines.empty())
        return -1;
    const std::uint64_t serial = m_clearSerial + static_cast<std::uint64_t>(appendIndex);
    if (m_inAppendOrder) {
        const std::uint64_t first = m_lines.front().serial;
        if (serial < first || serial - first >= m_lines.size())
            return -1;
        const auto line = static_cast<std::size_t>(serial - first);
        // The offset is taken only if the line there carries the serial sought.
        return m_lines[line].serial == serial ? static_cast<int>(line) : -1;
    }
    for (std::size_t line = 0; line < m_lines.size(); ++line)
        if (m_lines[line].serial == serial)
            return static_cast<int>(line);
    return -1;
}

int CLogListModel::AppendIndexOfLine(int line) const {
    if (!HasLine(line))
        return -1;
    return static_cast<int>(m_lines[static_cast<std::size_t>(line)].serial - m_clearSerial);
}

// --- Sorting -------------------------------------------------------------------------------

bool CLogListModel::SortByHeaderClick(int column) {
    if (!HasColumn(column))
        return false;
    // The flag is flipped before sorting, so each header click reverses the direction of the
    // previous one, whatever column was clicked.
    m_sortAscending = !m_sortAscending;
    sort(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    return true;
}

bool CLogListModel::IsSortAscending() const {
    return m_sortAscending;
}

void CLogListModel::sort(int column, Qt::SortOrder order) {
    if (!HasColumn(column) || m_lines.size() < 2)
        return;
    std::vector<std::string> cells;
    cells.reserve(m_lines.size());
    for (const auto& line : m_lines)
        cells.push_back(line.cells[column].toStdString());
    // newOrder[i] is the old index of the line that goes to row i, sorted on the cells' texts
    // converted to std::string.
    const std::vector<std::size_t> newOrder =
        ColumnSort::SortLineOrder(cells, order == Qt::AscendingOrder);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRowOf is the inverse: for newOrder 2,0,1 it maps old row 2 to 0, row 0 to 1 and row 1 to
    // 2, so persistent indices held by views follow their lines to the new rows.
    std::vector<int> newRowOf(newOrder.size());
    for (std::size_t i = 0; i < newOrder.size(); ++i)
        newRowOf[newOrder[i]] = static_cast<int>(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[old.row()], old.column()));
    changePersistentIndexList(before, after);

    std::deque<SLine> sorted;
    for (std::size_t from : newOrder)
        sorted.push_back(std::move(m_lines[from]));
    m_lines.swap(sorted);
    // A sort that leaves the serials ascending turns the fast paths back on.
    m_inAppendOrder =
        std::is_sorted(m_lines.begin(), m_lines.end(),
                       [](const SLine& a, const SLine& b) { return a.serial < b.serial; });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- QAbstractTableModel -------------------------------------------------------------------

int CLogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LineCount();
}

int CLogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant CLogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !HasLine(index.row()) || !HasColumn(index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_lines[index.row()].cells[index.column()];
    case Qt::BackgroundRole:
        // The stored colour becomes the background of every cell of the line.
        return ToQColor(m_lines[index.row()].colour);
    case Qt::ForegroundRole:
        // The line colours are light, whatever the desktop's palette.
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return static_cast<int>(m_columns[index.column()].alignment);
    default:
        return {};
    }
}

QVariant CLogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!HasColumn(section))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case Qt::ToolTipRole:
        // An empty tool tip returns no value, so the header shows no tip at all.
        return m_columns[section].toolTip.isEmpty() ? QVariant() : m_columns[section].toolTip;
    case Qt::TextAlignmentRole:
        return static_cast<int>(m_columns[section].alignment);
    default:
        return {};
    }
}

Qt::ItemFlags CLogListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is selectable; only cells of editable columns can be edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (IsColumnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// --- Helpers -------------------------------------------------------------------------------

bool CLogListModel::HasLine(int line) const {
    return line >= 0 && line < LineCount();
}

bool CLogListModel::HasColumn(int column) const {
    return column >= 0 && column < ColumnCount();
}

CLogListModel::SLine CLogListModel::MakeLine(const std::vector<QString>& texts, Colour colour) {
    SLine line;
    line.cells.resize(m_columns.size());
    std::copy_n(texts.begin(), std::min(texts.size(), line.cells.size()), line.cells.begin());
    line.colour = colour;
    line.serial = m_nextSerial++;
    return line;
}

void CLogListModel::DropOldest(std::size_t count) {
    count = std::min(count, m_lines.size());
    if (count == 0)
        return;
    // In append order the oldest lines are the top count rows, removed in one step.
    if (m_inAppendOrder) {
        beginRemoveRows({}, 0, static_cast<int>(count) - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(count));
        endRemoveRows();
        return;
    }
    // After a sort the oldest lines may stand anywhere: drop every line whose serial is among
    // the `count` smallest, from the bottom up so that the rows above keep their indices.
    std::vector<std::uint64_t> serials;
    serials.reserve(m_lines.size());
    for (const auto& line : m_lines)
        serials.push_back(line.serial);
    std::nth_element(serials.begin(), serials.begin() + static_cast<std::ptrdiff_t>(count - 1),
                     serials.end());
    // Example: serials 7,3,9,4,8 and count 2 give newestDropped 4; rows 3 and 1 are removed, the
    // lower first, and rows next to each other are removed as one block.
    const std::uint64_t newestDropped = serials[count - 1];
    for (int row = LineCount() - 1; row >= 0; --row) {
        if (m_lines[row].serial > newestDropped)
            continue;
        const int last = row;
        // The loop walks up while the line above is also to be dropped, so the removal covers the
        // whole run; the for loop then continues above it.
        while (row > 0 && m_lines[row - 1].serial <= newestDropped)
            --row;
        beginRemoveRows({}, row, last);
        m_lines.erase(m_lines.begin() + row, m_lines.begin() + last + 1);
        endRemoveRows();
    }
    // Dropping lines can leave the rest in serial order, which turns the fast path back on.
    m_inAppendOrder =
        std::is_sorted(m_lines.begin(), m_lines.end(),
                       [](const SLine& a, const SLine& b) { return a.serial < b.serial; });
}
