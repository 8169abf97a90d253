/*
 * Tests CMonitorStatusBar, a bar of PART_COUNT labels that are laid out left to right. The static
 * tables PartWidth, PartTexts and HasBorder give each part's minimum width, the texts it must have
 * room for, and whether it has a border. Text parts and icon parts are handled apart: a text part
 * ignores icon calls, and an icon part ignores text calls. Rebuild resets the counter value and
 * every icon. It also empties or restores the time parts, depending on its flag.
 */
#include "monitor/ui/MonitorStatusBar.h"

#include <QLabel>
#include <QTest>

class MonitorStatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void hasTwentyOnePartsWithTheirWidths() {
        CMonitorStatusBar bar;
        for (int part = 0; part < CMonitorStatusBar::PART_COUNT; ++part)
            QVERIFY(bar.PartLabel(part));
        // Indices 21 and -1 give no label.
        QVERIFY(!bar.PartLabel(21));
        QVERIFY(!bar.PartLabel(-1));
        QCOMPARE(CMonitorStatusBar::PartWidth(0), 40);
        QCOMPARE(CMonitorStatusBar::PartWidth(1), 20);
        QCOMPARE(CMonitorStatusBar::PartWidth(5), 30);
        QCOMPARE(CMonitorStatusBar::PartWidth(14), 130);
        QCOMPARE(CMonitorStatusBar::PartWidth(19), 10);
        // -1 marks the last part, which has no fixed width.
        QCOMPARE(CMonitorStatusBar::PartWidth(20), -1);
        bar.resize(1200, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The parts stand in their order, each at least as wide as laid out and wide enough
        // for its texts; the last one takes the rest.
        int right = bar.PartLabel(0)->mapTo(&bar, QPoint(0, 0)).x();
        for (int part = 0; part < 20; ++part) {
            const QLabel* label = bar.PartLabel(part);
            QVERIFY2(label->width() >= CMonitorStatusBar::PartWidth(part),
                     qPrintable(QString::number(part)));
            for (const QString& text : CMonitorStatusBar::PartTexts(part))
                QVERIFY2(label->contentsRect().width() >=
                             label->fontMetrics().horizontalAdvance(text),
                         qPrintable(text));
            QCOMPARE(label->mapTo(&bar, QPoint(0, 0)).x(), right);
            right += label->width();
        }
        // In a 1200 px bar the last part stretches over the remaining space.
        QVERIFY(bar.PartLabel(20)->width() > 100);
    }

    void startsWithTheInitialTexts() {
        CMonitorStatusBar bar;
        // Caption parts and value parts alternate, for example "Errors:" in part 6 and the counter
        // "0000000" in part 7.
        QCOMPARE(bar.StatusText(0), QStringLiteral("Flags:   "));
        QCOMPARE(bar.StatusText(5), QStringLiteral("   "));
        QCOMPARE(bar.StatusText(6), QStringLiteral("Errors:  "));
        QCOMPARE(bar.StatusText(7), QStringLiteral("0000000"));
        QCOMPARE(bar.StatusText(10), QStringLiteral("RBuf:  "));
        QCOMPARE(bar.StatusText(11), QStringLiteral("0000"));
        QCOMPARE(bar.StatusText(13), QStringLiteral("StartTime:"));
        QCOMPARE(bar.StatusText(14), QStringLiteral("00.00.0000 - 00:00:00"));
        QCOMPARE(bar.StatusText(16), QStringLiteral("ScheduledTime:"));
        QCOMPARE(bar.StatusText(17), QStringLiteral("00.00.0000 - 00:00:00"));
        // These are the icon parts, and all of them start switched off.
        for (int part : {1, 2, 3, 4, 8})
            QVERIFY(!bar.IsStatusIconOn(part));
    }

    void rebuildingWithoutTimesEmptiesTheStartTimeParts() {
        CMonitorStatusBar bar;
        bar.SetStatusText(7, QStringLiteral("0000012"));
        bar.SetStatusText(14, QStringLiteral("13.01.2010 - 09:45:27"));
        bar.SetStatusIcon(4, true);
        // Rebuild(false) resets counter 7 and empties parts 12 to 17, the start-time and
        // scheduled-time captions and values. Part 18 keeps its spaces.
        bar.Rebuild(false);
        QCOMPARE(bar.StatusText(7), QStringLiteral("0000000"));
        for (int part = 12; part <= 17; ++part)
            QCOMPARE(bar.StatusText(part), QString());
        QCOMPARE(bar.StatusText(18), QStringLiteral("   "));
        // A rebuilt bar starts with every icon off.
        QVERIFY(!bar.IsStatusIconOn(4));
        // Rebuilding with times brings the captions back.
        bar.Rebuild(true);
        QCOMPARE(bar.StatusText(13), QStringLiteral("StartTime:"));
    }

    void iconsSwitchAndTextsLeaveIconPartsAlone() {
        CMonitorStatusBar bar;
        bar.SetStatusIcon(8, true);
        QVERIFY(bar.IsStatusIconOn(8));
        QVERIFY(!bar.PartLabel(8)->pixmap().isNull());
        bar.SetStatusIcon(8, false);
        QVERIFY(!bar.IsStatusIconOn(8));
        // Part 8 is an icon part, so the text is ignored and StatusText stays empty.
        bar.SetStatusText(8, QStringLiteral("text"));
        QCOMPARE(bar.StatusText(8), QString());
        // Text parts have no icon state.
        bar.SetStatusIcon(7, true);
        QVERIFY(!bar.IsStatusIconOn(7));
        // The test only requires that an index outside the parts is tolerated.
        bar.SetStatusText(40, QStringLiteral("ignored"));
    }

    void bordersAndToolTipsFollowTheTable() {
        // The captions and spacer parts listed first have no border. The value parts, icon parts
        // and the last part have one.
        for (int part : {0, 5, 6, 9, 10, 12, 13, 15, 16, 18})
            QVERIFY2(!CMonitorStatusBar::HasBorder(part), qPrintable(QString::number(part)));
        for (int part : {1, 2, 3, 4, 7, 8, 11, 14, 17, 19, 20})
            QVERIFY2(CMonitorStatusBar::HasBorder(part), qPrintable(QString::number(part)));
        CMonitorStatusBar bar;
        QCOMPARE(bar.PartLabel(0)->toolTip(), QStringLiteral("Overflow flags"));
        QCOMPARE(bar.PartLabel(1)->toolTip(),
                 QStringLiteral("Indicates an overflow during statistical calculation"));
        QCOMPARE(bar.PartLabel(2)->toolTip(),
                 QStringLiteral("There was an error while writing data to log file"));
        QCOMPARE(bar.PartLabel(3)->toolTip(),
                 QStringLiteral("Inidcates that during Excel compatible mode there was more "
                                "lines than 65535 in log file written."));
        QCOMPARE(bar.PartLabel(4)->toolTip(),
                 QStringLiteral("Indicates an overflow in RAW telegram buffer"));
        QCOMPARE(bar.PartLabel(8)->toolTip(),
                 QStringLiteral("Indicates number of errors during receiving. NOTE: Number of "
                                "errors is not the number of lost telegrams!"));
        // Counter part 7 has no tool tip.
        QCOMPARE(bar.PartLabel(7)->toolTip(), QString());
    }
};

QTEST_MAIN(MonitorStatusBarTest)
#include "MonitorStatusBarTest.moc"
