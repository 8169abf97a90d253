#pragma once

#include "monitor/ui/LogListModel.h"

#include "monitor/ColumnSizing.h"
#include "monitor/LogRow.h"

#include "linkwell/Types.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

// The log window of the monitor as data: the list's columns (13 named columns, plug-in
// columns inserted before the raw-byte columns, 32 raw-byte columns), the placing of the
// monitor's rows and of the plug-ins' lines in those columns, and the texts the list's context
// menu copies. What a line says, its number and its colour are decided by the monitor engine;
// the widths are the view's, which finds here what each column is (Column).
//
// Threads: the user-interface thread (the model is a QObject of that thread).
class CLogList {
public:
    enum ENamedColumn : int {
        COL_NR = monitor::LOG_COL_NR,
        COL_TYPE = monitor::LOG_COL_TYPE,
        COL_CHOICE = monitor::LOG_COL_CHOICE,
        COL_PRODTYPE = monitor::LOG_COL_PRODTYPE,
        COL_DATA = monitor::LOG_COL_DATA,
        COL_ID = monitor::LOG_COL_ID,
        COL_DIFTIME = monitor::LOG_COL_DIFTIME,
        COL_NUMSUBTEL = monitor::LOG_COL_NUMSUBTEL,
        COL_TIME = monitor::LOG_COL_TIME,
        COL_DATE = monitor::LOG_COL_DATE,
        COL_STATUS = monitor::LOG_COL_STATUS,
        COL_MEAN = monitor::LOG_COL_MEAN,
        COL_DEVIATION = monitor::LOG_COL_DEVIATION,
    };
    static constexpr int NAMED_COLUMNS = monitor::kLogNamedColumnCount;
    static constexpr int RAW_COLUMNS = monitor::kLogRawColumnCount;

    // Cells a plug-in fills in a row: pairs of column index and text.
    using ExtraCells = std::vector<std::pair<int, std::string>>;

    // A list with the named and raw-byte columns, no lines and the line limit `lineLimit`.
    explicit CLogList(int lineLimit = CLogListModel::DefaultLineLimit);
    CLogList(const CLogList&) = delete;
    CLogList& operator=(const CLogList&) = delete;

    CLogListModel& Model() { return m_model; }
    const CLogListModel& Model() const { return m_model; }

    // Position of the first raw-byte column (13 until plug-ins add columns) and of the last
    // column (44 at start).
    int FirstByteColumn() const { return m_firstByteColumn; }
    int LastColumn() const { return m_lastColumn; }

    // The list line of a monitor row: the named cells at their columns, the receiver in the
    // receiver column when shown, the raw cells from the first raw-byte column on (cells
    // beyond the last column are dropped), then the `extra` cells (columns outside the list
    // are ignored), and the row's colour.
    CLogListModel::SNewLine MakeLine(const monitor::LogRow& row, const ExtraCells& extra) const;
    // Appends lines made by MakeLine with one notification (see CLogListModel::AppendLines).
    // Returns the index of the first appended line that is kept, or -1 for none.
    int AppendLines(const std::vector<CLogListModel::SNewLine>& lines);

    // A plug-in's line: column 0 gets `number`, columns 1 to n-1 the texts of the same index
    // (the first text is never shown), where n is the smaller of the column count and the
    // number of texts. Returns n; 0 (and no line) without texts.
    int AddLogLine(const std::vector<std::string>& texts, DWORD colour, const std::string& number);
    // Inserts a centred, not editable plug-in column before the raw-byte columns; the
    // raw-byte columns move one place to the right. `width`: the plug-in's width for it, in
    // pixels (its default). Returns the new column's index.
    int AddLogColumn(const std::string& heading, const std::string& toolTip, int width = 0);
    // The receiver column for the telegrams of a site's receivers (LogRow::receiver):
    // inserted once before the raw-byte columns, as a plug-in column is; later calls change
    // nothing. Lines made before keep an empty cell there. Returns the column's index.
    int ShowReceiverColumn();
    // Index of the receiver column, or -1 while it is not shown.
    int ReceiverColumn() const { return m_receiverColumn; }
    // What the column at `column` is, for its width (see monitor::CLogColumnLayout); an
    // empty spec outside the list.
    const monitor::ColumnSizing& Column(int column) const;

    // Removes every line.
    void ClearLines();
    void SetLineLimit(int lineLimit) { m_model.SetLineLimit(lineLimit); }

    // Column widths that depend on the module type: the subtelegram count and the raw bytes
    // 14 to 17 are shown for the subtelegram receiver only. Pairs of column and width.
    std::vector<std::pair<int, int>> ModuleTypeWidths(bool subtelegrams) const;

    // Texts that the context menu copies from the non-empty raw-byte cells of `line`:
    // "<count>,<cell>,<cell>,...," / "$A5$5A..." / "0xA5 0x5A ...".
    QString CopyTextCsl(int line) const;
    QString CopyTextTerm(int line) const;
    QString CopyTextRaw(int line) const;
    // The filter column (1 Data, 2 ID, 3 Choice, 4 Status) that a log column feeds, or 0.
    static int FilterColumnOf(int logColumn);

private:
    std::vector<QString> RawCells(int line) const;
    int InsertBeforeBytes(monitor::ColumnSizing spec, const std::string& heading,
                          const std::string& toolTip);

    CLogListModel m_model;
    int m_firstByteColumn = NAMED_COLUMNS;
    int m_lastColumn = NAMED_COLUMNS + RAW_COLUMNS - 1;
    int m_receiverColumn = -1;
    std::vector<monitor::ColumnSizing> m_columns; // by column index
};
