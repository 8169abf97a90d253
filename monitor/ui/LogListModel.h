#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

// The lines of one report list of the monitor (log, statistics or filter list): a line
// limit with dropping of the oldest line, one background colour per line, column titles,
// column tool tips and the set of editable columns. Shown by a CLogListView.
//
// Lines and columns are counted from 0. The colour of a line belongs to the line: it stays
// with it when older lines are dropped or the list is sorted. Colours are 0x00BBGGRR values.
//
// The owner is the only writer of cell texts: the model takes no text through setData, so an
// in-place edit never changes a cell by itself (the view reports the edited text and the
// owner decides whether to take it with SetItemText).
//
// Appending: AppendLine announces one line to the views at a time. An owner that appends
// many lines at once (the log list gets up to a few hundred per receive tick) should collect
// them and call AppendLines, which announces all of them with one insertion and the dropped
// old lines with one removal.
//
// Thread affinity: the thread of the model's QObject (the user-interface thread).
class CLogListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using Colour = std::uint32_t; // 0x00BBGGRR

    // One line for AppendLines: texts of columns 0, 1, ... (texts beyond the last column are
    // ignored, missing ones stay empty) and the line's colour.
    struct SNewLine {
        std::vector<QString> texts;
        Colour colour = 0xFFFFFF;
    };

    static constexpr int DefaultLineLimit = 300;

    explicit CLogListModel(QObject* parent = nullptr);

    static QColor ToQColor(Colour colour);

    // --- Columns ---------------------------------------------------------------------------
    // Inserts a column before `column` (at the end when `column` is negative or beyond the
    // last column); every line gets an empty cell there and the columns from `column` on move
    // one place to the right, with their texts, tool tips and edit flags. `alignment` applies
    // to the title and the cells. Returns the index of the new column.
    int InsertColumn(int column, const QString& title, const QString& toolTip = {},
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    int ColumnCount() const;
    // The setters return false (and change nothing) for a column that does not exist.
    bool SetColumnTitle(int column, const QString& title);
    QString ColumnTitle(int column) const;
    bool SetColumnToolTip(int column, const QString& toolTip);
    QString ColumnToolTip(int column) const;
    bool SetColumnEditable(int column, bool editable);
    bool IsColumnEditable(int column) const;

    // --- Lines -----------------------------------------------------------------------------
    // Limits the number of lines; values below 1 are taken as 1. When more lines exist, the
    // oldest ones are dropped at once.
    void SetLineLimit(int limit);
    int LineLimit() const;
    int LineCount() const;

    // Appends a line with `text` in column 0 and the colour; when the list already holds
    // LineLimit() lines, the oldest line is dropped first. Returns the index of the new line
    // (always the last line).
    int AppendLine(const QString& text, Colour colour);
    // Appends all lines in their order, as if AppendLine were called for each, but with one
    // notification for the dropped lines and one for the new ones. Returns the index of the
    // first new line that is kept (the new lines are the last lines of the list), or -1 when
    // `lines` is empty.
    int AppendLines(const std::vector<SNewLine>& lines);

    // Return false (and change nothing) for a line or column that does not exist.
    bool SetItemText(int line, int column, const QString& text);
    // Sets the texts of columns firstColumn, firstColumn + 1, ... of one line with a single
    // change notification; texts beyond the last column are ignored.
    bool SetItemTexts(int line, int firstColumn, const std::vector<QString>& texts);
    bool SetLineColour(int line, Colour colour);

    // Empty text, or colour 0, for a line or column that does not exist.
    QString ItemText(int line, int column) const;
    Colour LineColour(int line) const;

    // Removes all lines; columns and their settings stay.
    void Clear();
    // The line that was appended as the `appendIndex`-th one (counted from 0) since the last
    // Clear, wherever a sort has moved it; -1 when it has been dropped or never appended.
    // Lets an owner that numbers its lines in append order find them after a sort.
    int LineOfAppendIndex(int appendIndex) const;
    // The reverse: the append index of `line` since the last Clear, or -1 for no line.
    int AppendIndexOfLine(int line) const;

    // --- Sorting ---------------------------------------------------------------------------
    // What a click on a column header does: turns the list's one direction flag around
    // (the first click sorts ascending, the next one descending, whichever column is
    // clicked) and sorts by `column`. Returns false for a column that does not exist (the
    // flag then stays).
    bool SortByHeaderClick(int column);
    // Direction of the last header-click sort (false before the first one).
    bool IsSortAscending() const;
    // Orders the lines by `column` with the rules of ColumnSort::SortLineOrder. Lines keep
    // their texts and colours; views keep their selection and open editors on the same lines.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- QAbstractTableModel ---------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct SColumn {
        QString title;
        QString toolTip;
        Qt::Alignment alignment;
        bool editable = false;
    };
    struct SLine {
        std::vector<QString> cells; // one per column
        Colour colour = 0;
        std::uint64_t serial = 0; // append order; the smallest is the oldest line
    };

    bool HasLine(int line) const;
    bool HasColumn(int column) const;
    SLine MakeLine(const std::vector<QString>& texts, Colour colour);
    // Drops the `count` oldest lines, announcing each run of neighbouring lines once.
    void DropOldest(std::size_t count);

    std::vector<SColumn> m_columns;
    std::deque<SLine> m_lines;
    int m_lineLimit = DefaultLineLimit;
    std::uint64_t m_nextSerial = 0;
    std::uint64_t m_clearSerial = 0; // serial of the first line appended after the last Clear
    // True while the lines stand in append order, so that the oldest lines are the first
    // ones; a sort may break this.
    bool m_inAppendOrder = true;
    bool m_sortAscending = false;
};
