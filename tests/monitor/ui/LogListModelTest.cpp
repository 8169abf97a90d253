/*
 * Exercises CLogListModel, a Qt item model of log lines that each carry a colour, with a line
 * limit that drops the oldest lines, header-click sorting and lookup by append order. Every test
 * gets a fresh model from init with three columns. The helpers append lines whose column 0 text is
 * their append number and whose colour is derived from that number, so after drops or sorts each
 * remaining line can be checked against itself. QSignalSpy on rowsRemoved and rowsInserted checks
 * that drops and appends are announced as single contiguous ranges.
 */
#include "monitor/ui/LogListModel.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

using Colour = CLogListModel::Colour;

// A distinct colour for the line with the given append number.
Colour ColourOf(int n) {
    // For n below 65536 the low two bytes are n itself, so colours never repeat in these tests;
    // for 301, 301 % 256 is 45, giving 0x2D0000 + 0x12D = 0x2D012D.
    return 0x010000u * static_cast<Colour>(n % 256) + static_cast<Colour>(n);
}

// Appends from to to inclusive, one line each, with only column 0 given text.
void AppendNumbered(CLogListModel& model, int from, int to) {
    for (int n = from; n <= to; ++n)
        model.AppendLine(QString::number(n), ColourOf(n));
}

// Every line holds its append number in column 0 and still has the colour it came with.
void VerifyLinesKeepColours(const CLogListModel& model, int firstNumber) {
    for (int line = 0; line < model.LineCount(); ++line) {
        const int n = firstNumber + line;
        QCOMPARE(model.ItemText(line, 0), QString::number(n));
        QCOMPARE(model.LineColour(line), ColourOf(n));
    }
}

} // namespace

class LogListModelTest : public QObject {
    Q_OBJECT

private:
    // Parented to the test object but deleted in cleanup, so each test starts with no lines and
    // only the columns from init.
    CLogListModel* m_model = nullptr;

private slots:
    void init() {
        m_model = new CLogListModel(this);
        // Column -1 appends at the end, giving column 0 "Nr.", column 1 "Type" and column 2 "B-0".
        m_model->InsertColumn(-1, "Nr.", "Number of telegrams");
        m_model->InsertColumn(-1, "Type", "Telegram type");
        m_model->InsertColumn(-1, "B-0", "raw frame byte 0");
    }
    void cleanup() { delete m_model; }

    void fullListDropsOldestLineAndKeepsColours() {
        m_model->SetLineLimit(300);
        AppendNumbered(*m_model, 1, 300);
        QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);

        // With the list full, line "1" at row 0 is removed and "301" lands at row 299, which is
        // what AppendLine returns; the count stays at 300.
        QCOMPARE(m_model->AppendLine("301", ColourOf(301)), 299);

        QCOMPARE(m_model->LineCount(), 300);
        VerifyLinesKeepColours(*m_model, 2);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 0);
        QCOMPARE(removed[0][2].toInt(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 299);
    }

    void batchAppendAnnouncesOnceAndKeepsTheNewestLines() {
        m_model->SetLineLimit(10);
        AppendNumbered(*m_model, 1, 8);
        std::vector<CLogListModel::SNewLine> batch;
        for (int n = 9; n <= 13; ++n)
            batch.push_back({{QString::number(n), "RRT", "0xA5", "ignored"}, ColourOf(n)});
        QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);

        // 8 lines plus 5 make 13 against a limit of 10, so rows 0 to 2 go in one removal and the
        // new lines fill rows 5 to 9; the return is the first new row. The fourth text has no
        // column, as there are only three.
        QCOMPARE(m_model->AppendLines(batch), 5);

        QCOMPARE(m_model->LineCount(), 10);
        VerifyLinesKeepColours(*m_model, 4);
        QCOMPARE(m_model->ItemText(9, 2), QString("0xA5"));
        QCOMPARE(removed.size(), 1); // lines 1 to 3 in one go
        QCOMPARE(removed[0][2].toInt(), 2);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 5);
        QCOMPARE(inserted[0][2].toInt(), 9);

        // A batch longer than the limit leaves only its own newest lines.
        batch.clear();
        for (int n = 14; n <= 40; ++n)
            batch.push_back({{QString::number(n)}, ColourOf(n)});
        // 27 lines against a limit of 10 leave only 31 to 40, so the first new row is 0; an empty
        // batch returns -1.
        QCOMPARE(m_model->AppendLines(batch), 0);
        VerifyLinesKeepColours(*m_model, 31);
        QCOMPARE(m_model->AppendLines({}), -1);
    }

    void lineLimitBelowOneIsOneAndLoweringDropsOldest() {
        AppendNumbered(*m_model, 1, 5);
        m_model->SetLineLimit(2);
        QCOMPARE(m_model->LineCount(), 2);
        VerifyLinesKeepColours(*m_model, 4);
        // A limit of 0 is raised to 1, so appending "6" evicts "5" and the new line is row 0.
        m_model->SetLineLimit(0);
        QCOMPARE(m_model->LineLimit(), 1);
        QCOMPARE(m_model->AppendLine("6", ColourOf(6)), 0);
        VerifyLinesKeepColours(*m_model, 6);
    }

    void cellsAndColoursThroughTheModelInterface() {
        const int line = m_model->AppendLine("1", 0xD2FAFA);
        QVERIFY(m_model->SetItemText(line, 1, "RRT"));
        // Writing from column 1, the third text would fall past column 2, yet the call still
        // reports success; column 3 and row 1 do not exist, so the next calls fail.
        QVERIFY(m_model->SetItemTexts(line, 1, {"RCT", "0x55", "beyond the last column"}));
        QVERIFY(!m_model->SetItemText(line, 3, "x"));
        QVERIFY(!m_model->SetItemText(1, 0, "x"));
        QVERIFY(!m_model->SetLineColour(-1, 0));

        const QModelIndex cell = m_model->index(line, 1);
        QCOMPARE(cell.data().toString(), QString("RCT"));
        QCOMPARE(m_model->ItemText(line, 2), QString("0x55"));
        // 0x00BBGGRR: light yellow is red 250, green 250, blue 210.
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(250, 250, 210));
        QVERIFY(m_model->SetLineColour(line, 0x0000FF));
        // 0x0000FF sets only the low byte, which is red.
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    }

    void editableColumnsAreFlaggedButNeverWrittenByEditors() {
        m_model->AppendLine("1", 0xFFFFFF);
        QVERIFY(m_model->SetColumnEditable(1, true));
        QVERIFY(!m_model->SetColumnEditable(7, true));
        QVERIFY(m_model->flags(m_model->index(0, 1)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!m_model->flags(m_model->index(0, 0)).testFlag(Qt::ItemIsEditable));
        // The column is flagged editable, but setData refuses the edit and the cell keeps its
        // empty text.
        QVERIFY(!m_model->setData(m_model->index(0, 1), "typed", Qt::EditRole));
        QCOMPARE(m_model->ItemText(0, 1), QString());
    }

    void headerCarriesTitlesAndToolTips() {
        QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QString("Nr."));
        QCOMPARE(m_model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Number of telegrams"));
        QCOMPARE(m_model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Telegram type"));
        QVERIFY(m_model->SetColumnToolTip(1, "changed"));
        QCOMPARE(m_model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("changed"));
        // Column 5 is past the three columns, so there is no tooltip value.
        QVERIFY(!m_model->headerData(5, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void insertedColumnShiftsTextsToolTipsAndEditFlags() {
        m_model->AppendLine("1", 0xFFFFFF);
        m_model->SetItemTexts(0, 1, {"RRT", "0xA5"});
        m_model->SetColumnEditable(2, true);

        // After inserts at 2 and 3, the old column 2 with its text "0xA5", tooltip and edit flag
        // sits at 4; the new columns start empty and not editable.
        QCOMPARE(m_model->InsertColumn(2, "Plugin", "plug-in column", Qt::AlignCenter), 2);
        QCOMPARE(m_model->InsertColumn(3, "Plugin 2"), 3);

        QCOMPARE(m_model->ColumnCount(), 5);
        QCOMPARE(m_model->ItemText(0, 1), QString("RRT"));
        QCOMPARE(m_model->ItemText(0, 2), QString());
        QCOMPARE(m_model->ItemText(0, 4), QString("0xA5"));
        QCOMPARE(m_model->ColumnToolTip(4), QString("raw frame byte 0"));
        QVERIFY(m_model->IsColumnEditable(4));
        QVERIFY(!m_model->IsColumnEditable(2));
        QCOMPARE(m_model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 static_cast<int>(Qt::AlignCenter));
        // A new line has a cell in every column.
        QVERIFY(m_model->SetItemText(m_model->AppendLine("2", 0), 4, "0x5A"));
    }

    void headerClicksSortAscendingThenDescending() {
        const char* numbers[] = {"10", "9", "100", "x"};
        for (int n = 0; n < 4; ++n) {
            const int line = m_model->AppendLine(numbers[n], ColourOf(n));
            // Column 1 gets "d", "c", "b" and "a" for the lines "10", "9", "100" and "x".
            m_model->SetItemText(line, 1, QString(QChar('d' - n)));
        }
        QPersistentModelIndex tracked = m_model->index(1, 1); // line "9"

        // Column 0 orders the numbers by value, not as text, "9" before "10" before "100", with
        // "x" last; the persistent index follows line "9" from row 1 to row 0.
        QVERIFY(m_model->SortByHeaderClick(0));
        QVERIFY(m_model->IsSortAscending());
        QStringList column0;
        for (int line = 0; line < 4; ++line)
            column0 << m_model->ItemText(line, 0);
        QCOMPARE(column0, QStringList({"9", "10", "100", "x"}));
        QCOMPARE(m_model->LineColour(0), ColourOf(1)); // colours travel with their lines
        QCOMPARE(tracked.row(), 0);

        // The one direction flag is shared by all columns.
        QVERIFY(m_model->SortByHeaderClick(1));
        QVERIFY(!m_model->IsSortAscending());
        QCOMPARE(m_model->ItemText(0, 1), QString("d"));
        QCOMPARE(m_model->ItemText(3, 1), QString("a"));
        QVERIFY(m_model->SortByHeaderClick(1));
        QCOMPARE(m_model->ItemText(0, 1), QString("a"));
        // A column past the last is refused and leaves the direction ascending as the previous
        // click set it.
        QVERIFY(!m_model->SortByHeaderClick(9));
        QVERIFY(m_model->IsSortAscending());
    }

    void afterASortTheOldestLineIsStillTheOneDropped() {
        m_model->SetLineLimit(5);
        AppendNumbered(*m_model, 1, 5);
        m_model->sort(0, Qt::DescendingOrder); // 5 4 3 2 1
        QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);

        // Sorted descending, the oldest line "1" sits at the last row 4; it is removed there and
        // "6" is appended at the end, again row 4.
        QCOMPARE(m_model->AppendLine("6", ColourOf(6)), 4);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 4);
        QStringList column0;
        for (int line = 0; line < 5; ++line)
            column0 << m_model->ItemText(line, 0);
        QCOMPARE(column0, QStringList({"5", "4", "3", "2", "6"}));
        for (int line = 0; line < 5; ++line)
            QCOMPARE(m_model->LineColour(line), ColourOf(m_model->ItemText(line, 0).toInt()));

        // Two more: the oldest are "2" and "3", next to each other, dropped in one go.
        removed.clear();
        // The oldest two, "2" and "3", sit at rows 3 and 2.
        m_model->AppendLines({{{"7"}, ColourOf(7)}, {{"8"}, ColourOf(8)}});
        column0.clear();
        for (int line = 0; line < 5; ++line)
            column0 << m_model->ItemText(line, 0);
        QCOMPARE(column0, QStringList({"5", "4", "6", "7", "8"}));
        QCOMPARE(removed.size(), 1);
    }

    void linesAreFoundByAppendIndexAfterSortsDropsAndClears() {
        m_model->SetLineLimit(4);
        // Five appends against a limit of 4 drop append index 0; index 5 has not been given out
        // yet.
        AppendNumbered(*m_model, 0, 4); // line "0" dropped
        QCOMPARE(m_model->LineOfAppendIndex(0), -1);
        QCOMPARE(m_model->LineOfAppendIndex(1), 0);
        QCOMPARE(m_model->LineOfAppendIndex(4), 3);
        QCOMPARE(m_model->LineOfAppendIndex(5), -1);
        m_model->sort(0, Qt::DescendingOrder); // 4 3 2 1
        for (int n = 1; n <= 4; ++n) {
            const int line = m_model->LineOfAppendIndex(n);
            QCOMPARE(m_model->ItemText(line, 0), QString::number(n));
            QCOMPARE(m_model->AppendIndexOfLine(line), n);
        }
        // With only four lines, row 4 has no append index.
        QCOMPARE(m_model->AppendIndexOfLine(4), -1);
        // After Clear the counting starts again.
        m_model->Clear();
        QCOMPARE(m_model->LineOfAppendIndex(0), -1);
        // "7" becomes append index 0 and "8" index 1.
        AppendNumbered(*m_model, 7, 8);
        QCOMPARE(m_model->ItemText(m_model->LineOfAppendIndex(1), 0), QStringLiteral("8"));
        QCOMPARE(m_model->AppendIndexOfLine(0), 0);
    }

    void clearKeepsColumns() {
        AppendNumbered(*m_model, 1, 3);
        m_model->Clear();
        QCOMPARE(m_model->LineCount(), 0);
        QCOMPARE(m_model->ColumnCount(), 3);
        // After Clear the first append goes to row 0 again.
        QCOMPARE(m_model->AppendLine("1", 0), 0);
    }
};

QTEST_GUILESS_MAIN(LogListModelTest)
#include "LogListModelTest.moc"
