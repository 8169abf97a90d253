#include "monitor/ui/LogList.h"

#include <QTest>

#include <string>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

// A received 4BS telegram as the receiving thread hands it over.
BasicTelegram ReceivedTelegram(DWORD id) {
    BasicTelegram telegram;
    const BYTE frame[] = {0xA5, 0x5A, 0x0B, 0x07, 0x01, 0x02, 0x03,
                          0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::copy(std::begin(frame), std::end(frame), telegram.m_serialTelegram);
    telegram.m_serialTelegram[8] = static_cast<BYTE>(id >> 24);
    telegram.m_serialTelegram[9] = static_cast<BYTE>(id >> 16);
    telegram.m_serialTelegram[10] = static_cast<BYTE>(id >> 8);
    telegram.m_serialTelegram[11] = static_cast<BYTE>(id);
    BYTE sum = 0;
    for (int i = 2; i <= 12; ++i)
        sum = static_cast<BYTE>(sum + telegram.m_serialTelegram[i]);
    telegram.m_serialTelegram[13] = sum;
    telegram.m_length = 11;
    telegram.m_errorCode = 600;
    telegram.m_time = SYSTEMTIME{2010, 1, 3, 13, 9, 45, 27, 5};
    telegram.decapsulateRRT();
    return telegram;
}

} // namespace

class LogListTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithNamedAndRawColumns() {
        CLogList list;
        const CLogListModel& model = list.Model();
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
        QCOMPARE(list.AddLogLine({}, 0), 0);
        QCOMPARE(list.Model().LineCount(), 0);
        QCOMPARE(list.LineCounter(), 0.0);

        // Three texts on a list of 45 columns: columns 1 and 2, the first text never shown.
        QCOMPARE(list.AddLogLine({"hidden", "one", "two"}, 0x123456), 3);
        QCOMPARE(list.Model().ItemText(0, 0), QStringLiteral("1"));
        QCOMPARE(list.Model().ItemText(0, 1), QStringLiteral("one"));
        QCOMPARE(list.Model().ItemText(0, 2), QStringLiteral("two"));
        QCOMPARE(list.Model().ItemText(0, 3), QString());
        QCOMPARE(list.Model().LineColour(0), CLogListModel::Colour{0x123456});

        // More texts than columns: the extra ones are ignored.
        const std::vector<std::string> many(60, "x");
        QCOMPARE(list.AddLogLine(many, 0), 45);
        QCOMPARE(list.Model().ItemText(1, 44), QStringLiteral("x"));
        QCOMPARE(list.Model().ItemText(1, 0), QStringLiteral("2"));
    }

    void automaticColoursAlternateFromTheCountersParity() {
        CLogList list;
        for (int i = 0; i < 4; ++i)
            list.AddLogLine({"", "a"}, 0);
        // Counter 0 (even) before the first line: white; then light yellow, and so on.
        QCOMPARE(list.Model().LineColour(0), CLogListModel::Colour{0xFFFFFF});
        QCOMPARE(list.Model().LineColour(1), CLogListModel::Colour{0xD2FAFA});
        QCOMPARE(list.Model().LineColour(2), CLogListModel::Colour{0xFFFFFF});
        QCOMPARE(list.Model().LineColour(3), CLogListModel::Colour{0xD2FAFA});

        // A telegram line in between advances the counter, so the parity follows it.
        list.AddTelegramLine(ReceivedTelegram(1));
        list.AddLogLine({"", "b"}, 0);
        QCOMPARE(list.Model().ItemText(5, 0), QStringLiteral("6"));
        QCOMPARE(list.Model().LineColour(5), CLogListModel::Colour{0xD2FAFA});
    }

    void addLogColumnInsertsBeforeTheRawBytes() {
        CLogList list;
        list.AddTelegramLine(ReceivedTelegram(0x11223344));
        QCOMPARE(list.Model().ItemText(0, 13), QStringLiteral("0xA5"));

        QCOMPARE(list.AddLogColumn("Temp", "Temperature in degrees"), 13);
        QCOMPARE(list.AddLogColumn("Hum", "Humidity"), 14);
        QCOMPARE(list.FirstByteColumn(), 15);
        QCOMPARE(list.LastColumn(), 46);
        QCOMPARE(list.Model().ColumnCount(), 47);
        QCOMPARE(list.Model().ColumnTitle(13), QStringLiteral("Temp"));
        QCOMPARE(list.Model().ColumnToolTip(13), QStringLiteral("Temperature in degrees"));
        QVERIFY(!list.Model().IsColumnEditable(13));
        QCOMPARE(list.Model().headerData(13, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        // The data bytes moved two places to the right, with their texts.
        QCOMPARE(list.Model().ColumnTitle(15), QStringLiteral("B-0"));
        QCOMPARE(list.Model().ItemText(0, 15), QStringLiteral("0xA5"));
        QCOMPARE(list.Model().ItemText(0, 13), QString());

        // Later telegram lines put their bytes after the plug-in columns.
        list.AddTelegramLine(ReceivedTelegram(5));
        QCOMPARE(list.Model().ItemText(1, 15), QStringLiteral("0xA5"));
        QCOMPARE(list.Model().ItemText(1, 15 + 11), QStringLiteral("0x05")); // last ID byte
    }

    void telegramLinesShowTheDecodedFields() {
        CLogList list;
        list.AddTelegramLine(ReceivedTelegram(0x0012AB34));
        const CLogListModel& m = list.Model();
        QCOMPARE(m.ItemText(0, CLogList::COL_NR), QStringLiteral("1"));
        QCOMPARE(m.ItemText(0, CLogList::COL_TYPE), QStringLiteral("RRT"));
        QCOMPARE(m.ItemText(0, CLogList::COL_CHOICE), QStringLiteral("0x7"));
        QCOMPARE(m.ItemText(0, CLogList::COL_DATA), QStringLiteral("0x01020304"));
        QCOMPARE(m.ItemText(0, CLogList::COL_ID), QStringLiteral("0x12AB34"));
        QCOMPARE(m.ItemText(0, CLogList::COL_TIME), QStringLiteral("09:45:27.005"));
        QCOMPARE(m.ItemText(0, CLogList::COL_DATE), QStringLiteral("13.01.2010"));
        QCOMPARE(m.ItemText(0, CLogList::COL_STATUS), QStringLiteral("0x00"));
        // Fourteen frame bytes, nothing after them.
        const BYTE checksum = ReceivedTelegram(0x0012AB34).m_serialTelegram[13];
        QCOMPARE(m.ItemText(0, 13 + 13), QString::asprintf("0x%02X", unsigned{checksum}));
        QCOMPARE(m.ItemText(0, 13 + 14), QString());
    }

    void infoLinesCarryNoNumber() {
        CLogList list;
        list.AddInfoLine("New update available for Corvane!");
        QCOMPARE(list.Model().ItemText(0, 0), QString());
        QCOMPARE(list.Model().ItemText(0, 1), QStringLiteral("INFO"));
        QCOMPARE(list.Model().ItemText(0, 3), QStringLiteral("New update available for Corvane!"));
        QCOMPARE(list.Model().LineColour(0), CLogListModel::Colour{0x70FFCA});
        QCOMPARE(list.LineCounter(), 0.0);
    }

    void clearingKeepsOrRestartsTheNumbering() {
        CLogList list;
        list.AddLogLine({"", "a"}, 0);
        list.AddLogLine({"", "b"}, 0);
        list.ClearLines();
        QCOMPARE(list.Model().LineCount(), 0);
        list.AddLogLine({"", "c"}, 0);
        QCOMPARE(list.Model().ItemText(0, 0), QStringLiteral("3"));
        list.ClearLogWindow();
        list.AddLogLine({"", "d"}, 0);
        QCOMPARE(list.Model().ItemText(0, 0), QStringLiteral("1"));
    }

    void theLineLimitDropsTheOldestLine() {
        CLogList list(3);
        for (int i = 0; i < 4; ++i)
            list.AddLogLine({"", "x"}, 0);
        QCOMPARE(list.Model().LineCount(), 3);
        QCOMPARE(list.Model().ItemText(0, 0), QStringLiteral("2"));
        // AddLogLine on a full list still reports what it wrote.
        QCOMPARE(list.AddLogLine({"", "y", "z"}, 0), 3);
        QCOMPARE(list.Model().ItemText(2, 2), QStringLiteral("z"));
    }

    void copyTextsTakeTheNonEmptyRawCells() {
        CLogList list;
        list.AddLogLine({"", "a"}, 0);
        std::vector<std::string> texts(16);
        texts[13] = "0xA5";
        texts[14] = "0x5A";
        texts[15] = "0x0B";
        list.AddLogLine(texts, 0);
        QCOMPARE(list.CopyTextCsl(1), QStringLiteral("3,0xA5,0x5A,0x0B,"));
        QCOMPARE(list.CopyTextTerm(1), QStringLiteral("$A5$5A$0B"));
        QCOMPARE(list.CopyTextRaw(1), QStringLiteral("0xA5 0x5A 0x0B "));
        QCOMPARE(list.CopyTextCsl(0), QStringLiteral("0,"));
        QCOMPARE(list.CopyTextTerm(0), QString());
    }

    void sentTelegramsFollowTheShowSettings() {
        QVERIFY(CLogList::ShowsSentTelegram(3, true, false));
        QVERIFY(!CLogList::ShowsSentTelegram(3, false, true));
        QVERIFY(CLogList::ShowsSentTelegram(5, false, true));
        QVERIFY(!CLogList::ShowsSentTelegram(5, true, false));
        QVERIFY(CLogList::ShowsSentTelegram(7, false, false));
        QVERIFY(!CLogList::ShowsSentTelegram(0, true, true));
    }

    void moduleTypeWidthsShowSubtelegramsForTheReceiverOnly() {
        CLogList list;
        using Widths = std::vector<std::pair<int, int>>;
        QCOMPARE(list.ModuleTypeWidths(false), (Widths{{7, 0}}));
        QCOMPARE(list.ModuleTypeWidths(true),
                 (Widths{{7, 20}, {27, 20}, {28, 20}, {29, 20}, {30, 20}}));
        list.AddLogColumn("P", "");
        QCOMPARE(list.ModuleTypeWidths(true).back(), (std::pair<int, int>{31, 20}));
    }
};

QTEST_GUILESS_MAIN(LogListTest)
#include "LogListTest.moc"
