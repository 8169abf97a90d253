/*
 * Tests CLogList and the CLogListModel it exposes, with no window shown. The default list has 13
 * named columns followed by 32 raw-byte columns titled B-0 to B-31, and it keeps at most 300
 * lines. Plug-in columns added with AddLogColumn go in just before the byte columns and push them
 * to the right. Rows can arrive in two ways: as text vectors through AddLogLine, or as engine rows
 * built by MakeLine and passed to AppendLines. The later tests check the line limit, the three
 * copy formats, the module type widths and the column keys that saved widths depend on.
 */
#include "monitor/ui/LogList.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

// A radio row as the engine builds it: 14 frame bytes.
monitor::LogRow RadioRow(const std::string& number, DWORD colour) {
    monitor::LogRow row;
    row.cells[monitor::LOG_COL_NR] = number;
    row.cells[monitor::LOG_COL_TYPE] = "RRT";
    row.cells[monitor::LOG_COL_ID] = "0x12AB34";
    // For i from 0 to 13 this yields the texts "0xA0" to "0xAD", so a test can find the first and
    // the last byte by its value.
    for (int i = 0; i < 14; ++i)
        row.raw.push_back(QString::asprintf("0x%02X", 0xA0 + i).toStdString());
    row.colour = colour;
    return row;
}

} // namespace

class LogListTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithNamedAndRawColumns() {
        CLogList list;
        const CLogListModel& model = list.Model();
        // 45 is 13 named columns plus 32 byte columns, which puts the first byte column at 13 and
        // the last at 44.
        QCOMPARE(model.ColumnCount(), 45);
        QCOMPARE(list.FirstByteColumn(), 13);
        QCOMPARE(list.LastColumn(), 44);
        QCOMPARE(model.ColumnTitle(0), QStringLiteral("Nr."));
        QCOMPARE(model.ColumnTitle(7), QStringLiteral("NumOfSubTel"));
        QCOMPARE(model.ColumnTitle(12), QStringLiteral("Deviation"));
        QCOMPARE(model.ColumnToolTip(3),
                 QStringLiteral("Type and product name of the telegram calculated from CHOICE "
                                "INDEX, STATUS BYTE, DATA BYTE. Sign # showes that the telegram "
                                "is repeated"));
        QCOMPARE(model.ColumnTitle(13), QStringLiteral("B-0"));
        QCOMPARE(model.ColumnTitle(44), QStringLiteral("B-31"));
        QCOMPARE(model.LineLimit(), 300);
    }

    void addLogLineWritesColumnsOneToNMinusOne() {
        CLogList list;
        // An empty text vector writes nothing and adds no line. In the other cases the return
        // value is the number of texts written, capped at the column count.
        QCOMPARE(list.AddLogLine({}, 0xFFFFFF, "1"), 0);
        QCOMPARE(list.Model().LineCount(), 0);

        // Three texts on a list of 45 columns: columns 1 and 2, the first text never shown.
        QCOMPARE(list.AddLogLine({"hidden", "one", "two"}, 0x123456, "1"), 3);
        QCOMPARE(list.Model().ItemText(0, 0), QStringLiteral("1"));
        QCOMPARE(list.Model().ItemText(0, 1), QStringLiteral("one"));
        QCOMPARE(list.Model().ItemText(0, 2), QStringLiteral("two"));
        QCOMPARE(list.Model().ItemText(0, 3), QString());
        QCOMPARE(list.Model().LineColour(0), CLogListModel::Colour{0x123456});

        // More texts than columns: the extra ones are ignored.
        const std::vector<std::string> many(60, "x");
        // Of 60 texts only 45 fit, so 45 is returned and column 44 gets text 44.
        QCOMPARE(list.AddLogLine(many, 0xFFFFFF, "2"), 45);
        QCOMPARE(list.Model().ItemText(1, 44), QStringLiteral("x"));
        QCOMPARE(list.Model().ItemText(1, 0), QStringLiteral("2"));
    }

    void rowsGoToTheirColumnsAndPluginCellsAreAdded() {
        CLogList list;
        CLogList::ExtraCells none;
        // The named cells of the row go to the columns given by their LOG_COL index. The 14 raw
        // bytes fill columns 13 to 26.
        list.AppendLines({list.MakeLine(RadioRow("1", 0xD2FAFA), none)});
        const CLogListModel& m = list.Model();
        QCOMPARE(m.ItemText(0, CLogList::COL_NR), QStringLiteral("1"));
        QCOMPARE(m.ItemText(0, CLogList::COL_ID), QStringLiteral("0x12AB34"));
        QCOMPARE(m.ItemText(0, 13), QStringLiteral("0xA0"));
        QCOMPARE(m.ItemText(0, 13 + 13), QStringLiteral("0xAD"));
        QCOMPARE(m.ItemText(0, 13 + 14), QString());
        QCOMPARE(m.LineColour(0), CLogListModel::Colour{0xD2FAFA});

        // Each plug-in column is inserted at the current first byte column and its index is
        // returned: first 13, then 14. The byte columns move to 15..46, for 47 columns in all.
        QCOMPARE(list.AddLogColumn("Temp", "Temperature in degrees"), 13);
        QCOMPARE(list.AddLogColumn("Hum", "Humidity"), 14);
        QCOMPARE(list.FirstByteColumn(), 15);
        QCOMPARE(list.LastColumn(), 46);
        QCOMPARE(m.ColumnCount(), 47);
        QCOMPARE(m.ColumnTitle(13), QStringLiteral("Temp"));
        QCOMPARE(m.ColumnToolTip(13), QStringLiteral("Temperature in degrees"));
        // Plug-in columns cannot be edited and their header text is centred.
        QVERIFY(!m.IsColumnEditable(13));
        QCOMPARE(m.headerData(13, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        // The raw bytes of the earlier line moved two places to the right, with their texts.
        QCOMPARE(m.ColumnTitle(15), QStringLiteral("B-0"));
        QCOMPARE(m.ItemText(0, 15), QStringLiteral("0xA0"));
        // The inserted column is empty for the line that was added before it.
        QCOMPARE(m.ItemText(0, 13), QString());

        // Later rows put their bytes after the plug-in columns and carry the plug-in cells;
        // cells of columns the list does not have are ignored.
        const CLogList::ExtraCells extra{{13, "21.5"}, {14, "40"}, {99, "nowhere"}, {-1, "x"}};
        list.AppendLines({list.MakeLine(RadioRow("2", 0xFFFFFF), extra)});
        QCOMPARE(m.ItemText(1, 13), QStringLiteral("21.5"));
        QCOMPARE(m.ItemText(1, 14), QStringLiteral("40"));
        QCOMPARE(m.ItemText(1, 15), QStringLiteral("0xA0"));
        QCOMPARE(m.ItemText(1, 15 + 13), QStringLiteral("0xAD"));
    }

    void rawCellsBeyondTheLastByteColumnAreDropped() {
        CLogList list;
        monitor::LogRow row = RadioRow("1", 0xFFFFFF);
        // There are 35 raw cells but only 32 byte columns, so the line is cut to 13 + 32 = 45
        // texts.
        row.raw.assign(35, "0x00"); // a broken frame of 35 bytes
        const CLogListModel::SNewLine line = list.MakeLine(row, {});
        QCOMPARE(static_cast<int>(line.texts.size()), 45);
    }

    void theLineLimitDropsTheOldestLine() {
        // With a limit of 3, adding the fourth line drops line "1", so row 0 now holds "2".
        CLogList list(3);
        for (int i = 1; i <= 4; ++i)
            list.AddLogLine({"", "x"}, 0xFFFFFF, std::to_string(i));
        QCOMPARE(list.Model().LineCount(), 3);
        QCOMPARE(list.Model().ItemText(0, 0), QStringLiteral("2"));
        // AddLogLine on a full list still reports what it wrote.
        QCOMPARE(list.AddLogLine({"", "y", "z"}, 0xFFFFFF, "5"), 3);
        QCOMPARE(list.Model().ItemText(2, 2), QStringLiteral("z"));
    }

    void copyTextsTakeTheNonEmptyRawCells() {
        CLogList list;
        list.AddLogLine({"", "a"}, 0xFFFFFF, "1");
        std::vector<std::string> texts(16);
        texts[13] = "0xA5";
        texts[14] = "0x5A";
        texts[15] = "0x0B";
        list.AddLogLine(texts, 0xFFFFFF, "2");
        QCOMPARE(list.CopyTextCsl(1), QStringLiteral("3,0xA5,0x5A,0x0B,"));
        QCOMPARE(list.CopyTextTerm(1), QStringLiteral("$A5$5A$0B"));
        QCOMPARE(list.CopyTextRaw(1), QStringLiteral("0xA5 0x5A 0x0B "));
        QCOMPARE(list.CopyTextCsl(0), QStringLiteral("0,"));
        QCOMPARE(list.CopyTextTerm(0), QString());
    }

    void moduleTypeWidthsShowSubtelegramsForTheReceiverOnly() {
        CLogList list;
        using Widths = std::vector<std::pair<int, int>>;
        // Without the receiver only column 7 (NumOfSubTel) is listed, with width 0. With the
        // receiver, column 7 and byte columns 27 to 30 (B-14 to B-17) are listed, each with width
        // 20.
        QCOMPARE(list.ModuleTypeWidths(false), (Widths{{7, 0}}));
        QCOMPARE(list.ModuleTypeWidths(true),
                 (Widths{{7, 20}, {27, 20}, {28, 20}, {29, 20}, {30, 20}}));
        list.AddLogColumn("P", "");
        // After one plug-in column the listed byte columns move up by one, so the last pair is 31
        // instead of 30.
        QCOMPARE(list.ModuleTypeWidths(true).back(), (std::pair<int, int>{31, 20}));
    }

    // Each column keeps its key wherever inserted columns move it, so its saved width goes
    // with it.
    void columnsKeepTheirKeysWhenColumnsAreInserted() {
        CLogList list;
        // A named column is keyed by its title, and a byte column by its B-n title.
        QCOMPARE(list.Column(CLogList::COL_DEVIATION).key, std::string("Deviation"));
        QCOMPARE(list.Column(13).key, std::string("B-0"));
        // The third argument is a width. A plug-in column created with it keeps that width as
        // fixed, and its key is "Plugin:" followed by the title.
        QCOMPARE(list.AddLogColumn("Temp", "Temperature", 66), 13);
        // ShowReceiverColumn puts a "Receiver" column after the plug-in columns and returns its
        // index.
        QCOMPARE(list.ShowReceiverColumn(), 14);
        QCOMPARE(list.Column(13).key, std::string("Plugin:Temp"));
        QCOMPARE(list.Column(13).width, 66);
        QVERIFY(list.Column(13).fixedWidth);
        QCOMPARE(list.Column(14).key, std::string("Receiver"));
        QCOMPARE(list.Column(15).key, std::string("B-0"));
        QCOMPARE(list.Column(list.LastColumn()).key, std::string("B-31"));
        // An index outside 0..LastColumn gives an empty key instead of failing.
        QCOMPARE(list.Column(list.LastColumn() + 1).key, std::string());
        QCOMPARE(list.Column(-1).key, std::string());
    }
};

// A GUI-less main is enough because nothing here is shown or painted.
QTEST_GUILESS_MAIN(LogListTest)
#include "LogListTest.moc"
