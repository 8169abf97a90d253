#pragma once

#include "monitor/ui/LogListModel.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The log window of the monitor as data: the list's columns (13 named columns, plug-in
// columns inserted before the raw-byte columns, 32 raw-byte columns), the running line
// number, the lines that the program and the plug-ins add, and the texts the list's context
// menu copies. Shown by a CLogListView; widths belong to the view.
//
// Threads: the user-interface thread (the model is a QObject of that thread).
class CLogList {
public:
    enum ENamedColumn : int {
        COL_NR = 0,
        COL_TYPE = 1,
        COL_CHOICE = 2,
        COL_PRODTYPE = 3,
        COL_DATA = 4,
        COL_ID = 5,
        COL_DIFTIME = 6,
        COL_NUMSUBTEL = 7,
        COL_TIME = 8,
        COL_DATE = 9,
        COL_STATUS = 10,
        COL_MEAN = 11,
        COL_DEVIATION = 12,
    };
    static constexpr int NAMED_COLUMNS = 13;
    static constexpr int RAW_COLUMNS = 32;

    // Line colours, 0x00BBGGRR.
    static constexpr DWORD COLOUR_WHITE = 0xFFFFFF;
    static constexpr DWORD COLOUR_YELLOW = 0xD2FAFA;
    static constexpr DWORD COLOUR_INFO = 0x70FFCA;

    struct SColumn {
        const char* title;
        const char* toolTip;
    };
    static const std::array<SColumn, NAMED_COLUMNS>& NamedColumns();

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
    double LineCounter() const { return m_lineCounter; }

    // A plug-in's line: column 0 gets the next line number, columns 1 to n-1 the texts of
    // the same index (the first text is never shown), where n is the smaller of the column
    // count and the number of texts. Colour 0 picks white or light yellow from the parity
    // of the line counter before it is advanced. Returns n; 0 (and no line) without texts.
    int AddLogLine(const std::vector<std::string>& texts, DWORD colour);
    // Inserts a centred, not editable plug-in column before the raw-byte columns; the
    // raw-byte columns move one place to the right. Returns the new column's index.
    int AddLogColumn(const std::string& heading, const std::string& toolTip);

    // A line of its own for a notice: Type "INFO", ProdType the text, no line number.
    void AddInfoLine(std::string_view text);
    // A simple line for a received or transmitted telegram: number, type ("RRT", "RCT",
    // "TRT", "TCT" by the message kind), ORG, type name, data, ID, time, date, status and
    // the frame bytes, white and light yellow in turn.
    void AddTelegramLine(const TelegramStructure::BasicTelegram& telegram);

    // "Clear Log": removes every line; the numbering goes on.
    void ClearLines();
    // "Clear Log Window": removes every line and restarts the numbering.
    void ClearLogWindow();
    void SetLineLimit(int lineLimit) { m_model.SetLineLimit(lineLimit); }

    // Whether a transmitted telegram of this message kind gets a line: radio telegrams
    // (kind 3) with `showTRT`, commands (kind 5) with `showTCT`, on-air telegrams (kind 7)
    // always.
    static bool ShowsSentTelegram(int kind, bool showTRT, bool showTCT);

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
    QString NextNumber();

    CLogListModel m_model;
    double m_lineCounter = 0;
    int m_firstByteColumn = NAMED_COLUMNS;
    int m_lastColumn = NAMED_COLUMNS + RAW_COLUMNS - 1;
    DWORD m_lastColour = COLOUR_YELLOW;
};
