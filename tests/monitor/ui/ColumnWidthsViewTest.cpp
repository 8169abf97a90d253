// Column widths of the monitor form's lists across restarts of the program (the settings
// saved at the end and loaded at the next start), and the default widths in whatever font
// the lists get.

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/StatLines.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogListView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/ReportItemDelegate.h"

#include "FakeDevice.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using TelegramStructure::BasicTelegram;

namespace {

BasicTelegram RadioTelegram(DWORD id) {
    BasicTelegram telegram;
    telegram.m_kind = 0;
    telegram.m_length = 11;
    telegram.m_org = 0x07;
    telegram.m_id = id;
    telegram.m_errorCode = TelegramStructure::RESULT_OK;
    telegram.m_time.wYear = 2024;
    telegram.m_time.wMonth = 3;
    telegram.m_time.wDay = 14;
    telegram.m_time.wHour = 12;
    return telegram;
}

// Width a column needs to show `text` unabridged in `view`: the text in the list's own font,
// the cell margins on both sides and the grid line.
int NeededWidth(const CLogListView& view, const QString& text) {
    const double advance = QFontMetricsF(view.font()).horizontalAdvance(text);
    return static_cast<int>(std::ceil(advance)) + 2 * CReportItemDelegate::TextMargin(&view) + 1;
}

// The texts of a cell's form: `pattern` with every '9' replaced by each decimal digit in
// turn, and every 'F' by each hexadecimal digit, so that whichever digit is the widest in
// the font, one of the texts is made of it.
QStringList Variants(const QString& pattern) {
    QStringList texts;
    const QString digits = QStringLiteral("0123456789");
    const QString hexDigits = QStringLiteral("0123456789ABCDEF");
    for (const QChar digit : digits) {
        QString text = pattern;
        texts << text.replace(QLatin1Char('9'), digit);
    }
    if (pattern.contains(QLatin1Char('F')))
        for (const QChar digit : hexDigits) {
            QString text = pattern;
            texts << text.replace(QLatin1Char('F'), digit);
        }
    return texts;
}

// Fonts the lists may get: the desktop's, fixed pitch and proportional, small and large.
// A family the machine lacks is replaced by another; the widths are measured in the font
// the list really has, so every case holds whatever the machine offers.
const struct {
    const char* family;
    qreal points;
} kFonts[] = {
    {nullptr, 0},       {"Noto Sans Mono", 7}, {"Noto Sans Mono", 10},
    {"Nimbus Sans", 9}, {"Nimbus Sans", 16},   {"Nimbus Roman", 12},
};

} // namespace

class ColumnWidthsViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMonitorStatusBar> m_statusBar;
    std::unique_ptr<CCorvaneView> m_view;
    QFont m_desktopFont;

    QString IniPath() const { return m_dir->filePath(QStringLiteral("Corvane.ini")); }
    // A program start: the settings loaded from the file, a new form.
    void Start() {
        m_settings =
            std::make_unique<CSettingsStore>(IniPath().toStdString(), m_dir->path().toStdString());
        m_settings->LoadAll();
        m_settings->m_sLogFilePath = m_dir->path().toStdString() + "/";
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_view = std::make_unique<CCorvaneView>(*m_link, *m_settings, *m_messages);
        m_view->SetStatusBar(m_statusBar.get());
    }
    // The end of the program: the form goes, the settings are saved.
    void Stop() {
        m_view.reset();
        QVERIFY2(m_settings->SaveAll(), m_settings->GetLastError().c_str());
    }
    // A width the user drags a column to.
    static void Drag(CLogListView& view, int column, int width) {
        view.horizontalHeader()->resizeSection(column, width);
    }
    void AddPluginColumn() { QCOMPARE(m_view->AddLogColumn("Temp", "Temperature", 66), 13); }
    void ShowReceiverColumn() {
        m_view->Engine().ProcessTelegram(RadioTelegram(0x0A), "floor-1");
        QVERIFY(m_view->LogList().ReceiverColumn() >= 0);
    }

private slots:
    void initTestCase() { m_desktopFont = QApplication::font(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_messages = std::make_unique<CScriptedMessageService>();
        m_statusBar = std::make_unique<CMonitorStatusBar>();
    }
    void cleanup() {
        m_view.reset();
        m_link.reset();
        m_statusBar.reset();
        QApplication::setFont(m_desktopFont);
    }

    void logWidthsFollowTheirColumnsAcrossARestart_data() {
        QTest::addColumn<bool>("pluginBefore");
        QTest::addColumn<bool>("receiverBefore");
        QTest::addColumn<bool>("pluginAfter");
        QTest::addColumn<bool>("receiverAfter");
        QTest::newRow("plug-in column, then none") << true << false << false << false;
        QTest::newRow("none, then plug-in column") << false << false << true << false;
        QTest::newRow("receiver column, then none") << false << true << false << false;
        QTest::newRow("none, then receiver column") << false << false << false << true;
        QTest::newRow("both, then none") << true << true << false << false;
        QTest::newRow("none, then both") << false << false << true << true;
        QTest::newRow("plug-in column, then receiver column") << true << false << false << true;
        QTest::newRow("both, then both") << true << true << true << true;
    }
    // Widths the user gave the raw-byte columns stay with those bytes, whichever columns
    // stand before them in either run; the plug-in and receiver columns keep theirs too.
    void logWidthsFollowTheirColumnsAcrossARestart() {
        QFETCH(bool, pluginBefore);
        QFETCH(bool, receiverBefore);
        QFETCH(bool, pluginAfter);
        QFETCH(bool, receiverAfter);

        Start();
        if (pluginBefore)
            AddPluginColumn();
        if (receiverBefore)
            ShowReceiverColumn();
        CLogListView& log = m_view->LogView();
        int firstByte = m_view->LogList().FirstByteColumn();
        Drag(log, CLogList::COL_DEVIATION, 71);
        Drag(log, firstByte, 33);
        Drag(log, firstByte + 5, 55);
        Drag(log, firstByte + 31, 77);
        if (pluginBefore)
            Drag(log, 13, 88);
        if (receiverBefore)
            Drag(log, m_view->LogList().ReceiverColumn(), 99);
        Stop();

        Start();
        if (pluginAfter)
            AddPluginColumn();
        if (receiverAfter)
            ShowReceiverColumn();
        CLogListView& again = m_view->LogView();
        firstByte = m_view->LogList().FirstByteColumn();
        QCOMPARE(again.ColumnWidth(CLogList::COL_DEVIATION), 71);
        QCOMPARE(again.ColumnWidth(firstByte), 33);
        QCOMPARE(again.ColumnWidth(firstByte + 5), 55);
        QCOMPARE(again.ColumnWidth(firstByte + 31), 77);
        // Untouched raw-byte columns show their default, not a neighbour's width.
        QCOMPARE(again.ColumnWidth(firstByte + 1), again.ColumnWidth(firstByte + 2));
        if (pluginBefore && pluginAfter)
            QCOMPARE(again.ColumnWidth(13), 88);
        else if (pluginAfter)
            QCOMPARE(again.ColumnWidth(13), 66); // the plug-in's own width
        if (receiverBefore && receiverAfter)
            QCOMPARE(again.ColumnWidth(m_view->LogList().ReceiverColumn()), 99);
    }

    // "Restore" forgets the widths the user set, also across a restart.
    void restoreBringsBackTheDefaultsForGood() {
        Start();
        CLogListView& log = m_view->LogView();
        const int defaultWidth = log.ColumnWidth(CLogList::COL_TIME);
        Drag(log, CLogList::COL_TIME, defaultWidth + 40);
        Stop();
        Start();
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_TIME), defaultWidth + 40);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_RESTORE)),
                          Qt::LeftButton);
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_TIME), defaultWidth);
        Stop();
        Start();
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_TIME), defaultWidth);
    }

    // A file of an earlier version holds the log widths as one block by column position.
    void anEarlierVersionsWidthBlockStillLoads() {
        {
            CSettingsStore old(IniPath().toStdString(), m_dir->path().toStdString());
            old.m_LogColWidth = CSettingsStore::DefaultLogColWidths();
            old.m_LogColWidth[CLogList::COL_TIME] = 123;
            old.m_LogColWidth[CLogList::NAMED_COLUMNS + 2] = 44; // B-2
            QVERIFY(old.SaveAll());
        }
        Start();
        AddPluginColumn();
        const int firstByte = m_view->LogList().FirstByteColumn();
        QCOMPARE(m_view->LogView().ColumnWidth(CLogList::COL_TIME), 123);
        QCOMPARE(m_view->LogView().ColumnWidth(firstByte + 2), 44);
    }

    // The statistics list's widths come back like the log list's.
    void statisticsWidthsComeBackAfterARestart() {
        Start();
        ShowReceiverColumn();
        CLogListView& stat = m_view->StatView();
        Drag(stat, monitor::STAT_COL_DATA, 123);
        Drag(stat, monitor::STAT_COL_FLAGS, 61);
        Drag(stat, monitor::kStatColumnCount, 150); // "Heard by"
        Stop();

        Start();
        QCOMPARE(m_view->StatView().ColumnWidth(monitor::STAT_COL_DATA), 123);
        QCOMPARE(m_view->StatView().ColumnWidth(monitor::STAT_COL_FLAGS), 61);
        ShowReceiverColumn();
        QCOMPARE(m_view->StatView().ColumnWidth(monitor::kStatColumnCount), 150);
    }

    // "Autofit" widths of the statistics list are what the list has at the end: they come
    // back too.
    void autofittedStatisticsWidthsComeBack() {
        Start();
        m_view->ProcessTelegram(RadioTelegram(0x0A));
        QTest::mouseClick(
            qobject_cast<QPushButton*>(m_view->Control(CCorvaneView::IDC_AUTOFIT_STAT)),
            Qt::LeftButton);
        std::vector<int> fitted;
        for (int column = 0; column < monitor::kStatColumnCount; ++column)
            fitted.push_back(m_view->StatView().ColumnWidth(column));
        Stop();
        Start();
        for (int column = 0; column < monitor::kStatColumnCount; ++column)
            QCOMPARE(m_view->StatView().ColumnWidth(column),
                     fitted[static_cast<std::size_t>(column)]);
    }

    void defaultWidthsShowTheWidestNormalText_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        for (const auto& font : kFonts)
            QTest::newRow(
                font.family
                    ? qPrintable(
                          QStringLiteral("%1 %2").arg(QLatin1String(font.family)).arg(font.points))
                    : "desktop font")
                << QString::fromLatin1(font.family ? font.family : "") << font.points;
    }
    // Every default width shows its column's widest normal text, whatever font the lists
    // get (measured in the list's own font).
    void defaultWidthsShowTheWidestNormalText() {
        QFETCH(QString, family);
        QFETCH(qreal, points);
        enum Form { Plain, Subtelegrams, Site };
        struct Case {
            Form form;
            bool statistics;
            int column;
            QStringList patterns; // '9': any decimal digit, 'F': any hexadecimal digit
        };
        const QStringList productNames{"U2S-WHG40#", "T2S-KBX62#", "1BS-DQS50#", "4BS-SNV7x#",
                                       "UNKNOWN"};
        const int raw = CLogList::NAMED_COLUMNS;
        const Case cases[] = {
            {Plain, false, CLogList::COL_NR, {"999999", "error"}},
            {Plain, false, CLogList::COL_TYPE, {"RRT", "RCT", "TRT", "TCT", "INFO", "ERROR"}},
            {Plain, false, CLogList::COL_CHOICE, {"0xFF"}},
            {Plain, false, CLogList::COL_PRODTYPE, productNames},
            {Plain, false, CLogList::COL_DATA, {"0xFFFFFFFF"}},
            {Plain, false, CLogList::COL_ID, {"0xFFFFFFFF"}},
            {Plain, false, CLogList::COL_DIFTIME, {"9999.999"}},
            {Subtelegrams, false, CLogList::COL_NUMSUBTEL, {"999"}},
            {Plain, false, CLogList::COL_TIME, {"99:99:99.999"}},
            {Plain, false, CLogList::COL_DATE, {"99.99.9999"}},
            {Plain, false, CLogList::COL_STATUS, {"0xFF"}},
            {Plain, false, CLogList::COL_MEAN, {"9999.999", "-1.000"}},
            {Plain, false, CLogList::COL_DEVIATION, {"9999.999", "-1.000"}},
            {Plain, false, raw, {"0xFF"}},
            {Plain, false, raw + 1, {"0xFF"}},
            {Subtelegrams, false, raw + 14, {"0xFF"}},
            {Subtelegrams, false, raw + 17, {"0xFF"}},
            {Plain, false, raw + 31, {"0xFF"}},
            {Site, false, raw, {"floor-12"}}, // the receiver column
            {Site, false, raw + 32, {"0xFF"}},
            {Plain, true, monitor::STAT_COL_NR, {"9999"}},
            {Plain, true, monitor::STAT_COL_CHOICE, {"0xF"}},
            {Plain, true, monitor::STAT_COL_TYPE, productNames},
            {Plain, true, monitor::STAT_COL_DATA, {"0xFFFFFFFF"}},
            {Plain, true, monitor::STAT_COL_ID, {"0xFFFFFFFF"}},
            {Plain, true, monitor::STAT_COL_NUMBER, {"999999"}},
            {Plain, true, monitor::STAT_COL_REP, {"999999"}},
            {Plain, true, monitor::STAT_COL_DIFTIME, {"9999.999"}},
            {Plain, true, monitor::STAT_COL_TLIMIT, {"9999999"}},
            {Plain, true, monitor::STAT_COL_TVIOLATION, {"99999"}},
            {Plain, true, monitor::STAT_COL_TIME, {"99:99:99.999"}},
            {Plain, true, monitor::STAT_COL_DATE, {"99.99.9999"}},
            {Subtelegrams, true, monitor::STAT_COL_MAXSUB, {"99"}},
            {Subtelegrams, true, monitor::STAT_COL_MINSUB, {"99"}},
            {Subtelegrams, true, monitor::STAT_COL_AVGSUB, {"99.99"}},
            {Plain, true, monitor::STAT_COL_MEAN, {"9999.99", "-1.00"}},
            {Plain, true, monitor::STAT_COL_DEVIATION, {"9999.99", "-1.00"}},
            {Plain, true, monitor::STAT_COL_STATUS, {"0xFF"}},
            {Plain, true, monitor::STAT_COL_FLAGS, {"11111", "00000"}},
            {Site, true, monitor::kStatColumnCount, {"floor-1 (99), floor-2 (99)"}}, // Heard by
        };
        if (!family.isEmpty()) {
            QFont chosen(family);
            chosen.setPointSizeF(points);
            QApplication::setFont(chosen);
        }
        for (const Form form : {Plain, Subtelegrams, Site}) {
            m_view.reset();
            Start();
            if (form == Subtelegrams)
                qobject_cast<QComboBox*>(m_view->Control(CCorvaneView::IDC_MODULE))
                    ->setCurrentIndex(1);
            if (form == Site)
                ShowReceiverColumn();
            for (const Case& c : cases) {
                if (c.form != form)
                    continue;
                const CLogListView& list = c.statistics ? m_view->StatView() : m_view->LogView();
                for (const QString& pattern : c.patterns)
                    for (const QString& text : Variants(pattern))
                        QVERIFY2(list.ColumnWidth(c.column) >= NeededWidth(list, text),
                                 qPrintable(QStringLiteral("%1 column %2: %3 pixels for \"%4\" "
                                                           "in %5")
                                                .arg(c.statistics ? "statistics" : "log")
                                                .arg(c.column)
                                                .arg(list.ColumnWidth(c.column))
                                                .arg(text, list.font().toString())));
            }
        }
    }
};

QTEST_MAIN(ColumnWidthsViewTest)
#include "ColumnWidthsViewTest.moc"
