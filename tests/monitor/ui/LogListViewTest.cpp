/*
 * Tests the widget behaviour of CLogListView over a small CLogListModel with four columns and five
 * lines. init builds a fresh model and view before every test, and cleanup deletes them after it.
 * The tests cover: painting of line colours and elided text; whole-row selection; the rule that
 * the first click on a line moves the focus and a second click opens the editor; EditEnded reports
 * that never write into the model; width signals; header sorting; context menu requests; column
 * tool tips; and autoscroll. Mouse input goes through QTest at the centres of cells and header
 * sections, and EditEnded is collected in m_edits.
 */
#include "monitor/ui/LogListView.h"
#include "monitor/ui/LogListModel.h"
#include "monitor/ui/ReportItemDelegate.h"
#include "monitor/ui/ToolTipTimingStyle.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <optional>
#include <vector>

namespace {

constexpr int ColNumber = 0; // not editable
constexpr int ColLimit = 1;  // editable, like the statistics list's TLimit column
constexpr int ColNarrow = 2; // editable

// One EditEnded emission. The text is empty (nullopt) when the edit was cancelled.
struct SEditReport {
    int line;
    int column;
    std::optional<QString> text;
};

} // namespace

class LogListViewTest : public QObject {
    Q_OBJECT

private:
    CLogListModel* m_model = nullptr;
    CLogListView* m_view = nullptr;
    // Cleared in each init, so each test sees only its own edits.
    std::vector<SEditReport> m_edits;

    // Gives the centre of the cell in viewport coordinates, which is where QTest mouse events on
    // the viewport must land.
    QPoint CellCentre(int line, int column) const {
        return m_view->visualRect(m_model->index(line, column)).center();
    }
    void Click(int line, int column, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(m_view->viewport(), button, Qt::NoModifier, CellCentre(line, column));
    }
    // Takes the first QLineEdit found under the viewport, which assumes at most one editor is
    // open.
    QLineEdit* Editor() const { return m_view->viewport()->findChild<QLineEdit*>(); }
    bool Editing() const { return m_view->IsEditing(); }
    // Moves the focus to `line`, then clicks the cell again, which opens its editor.
    QLineEdit* OpenEditor(int line, int column) {
        Click(line, column);
        if (!Editing())
            Click(line, column);
        return Editing() ? Editor() : nullptr;
    }
    // Gives the middle of a section in header viewport coordinates, for clicks and tool-tip events
    // on a column title.
    QPoint HeaderCentre(int column) const {
        const QHeaderView* header = m_view->horizontalHeader();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                header->height() / 2};
    }

private slots:
    void init() {
        m_model = new CLogListModel(this);
        m_model->InsertColumn(-1, "Nr", "Statistic number");
        m_model->InsertColumn(-1, "TLimit[ms]", "Upper time limit for time difference [ms]");
        m_model->InsertColumn(-1, "N", "narrow column");
        m_model->InsertColumn(-1, "Data (hex)", "Data bytes (0-3)");
        m_model->SetColumnEditable(ColLimit, true);
        m_model->SetColumnEditable(ColNarrow, true);
        for (int n = 1; n <= 5; ++n) {
            const int line = m_model->AppendLine(QString::number(n), 0xFFFFFF);
            m_model->SetItemText(line, ColLimit, QString::number(100 * n));
        }
        // The columns are 80 px wide in a 500x300 view, so all four fit and five lines leave empty
        // space below them.
        m_view = new CLogListView;
        m_view->setModel(m_model);
        for (int column = 0; column < m_model->ColumnCount(); ++column)
            m_view->SetColumnWidth(column, 80);
        m_view->resize(500, 300);
        m_edits.clear();
        connect(m_view, &CLogListView::EditEnded, this,
                [this](int line, int column, const std::optional<QString>& text) {
                    m_edits.push_back({line, column, text});
                });
        m_view->show();
        // The mouse tests need an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_view));
        // With no current index, the first click in any test always counts as moving the focus.
        m_view->setCurrentIndex(QModelIndex());
    }
    void cleanup() {
        delete m_view;
        delete m_model;
    }

    void cellsShowTheLineColourAndNarrowCellsAreElided() {
        // The colour is given as 0x00BBGGRR. 0xD8BFD8 has the same red and blue bytes, so the
        // expected QColor(0xD8, 0xBF, 0xD8) matches in either byte order.
        m_model->SetLineColour(1, 0xD8BFD8); // 0x00BBGGRR: light violet
        m_model->SetItemText(2, 3, QStringLiteral("0x0123456789ABCDEF0123456789ABCDEF"));
        m_view->SetColumnWidth(3, 60);
        const QImage picture = m_view->viewport()->grab().toImage();
        const QRect violet = m_view->visualRect(m_model->index(1, 3));
        // A corner of the cell, away from its text and the grid line.
        QCOMPARE(QColor(picture.pixel(violet.right() - 3, violet.top() + 2)),
                 QColor(0xD8, 0xBF, 0xD8));
        const QRect white = m_view->visualRect(m_model->index(0, 3));
        QCOMPARE(QColor(picture.pixel(white.right() - 3, white.top() + 2)), QColor(Qt::white));

        // A text wider than its cell is cut with "..." and never drawn beyond the cell.
        CReportItemDelegate delegate;
        QImage canvas(200, 24, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(m_view);
        option.rect = QRect(0, 0, 60, 24);
        option.font = m_view->font();
        option.textElideMode = Qt::ElideRight;
        {
            QPainter painter(&canvas);
            delegate.paint(&painter, option, m_model->index(2, 3));
        }
        bool inked = false;
        for (int x = 0; x < canvas.width(); ++x) {
            for (int y = 0; y < canvas.height(); ++y) {
                const bool blank = QColor(canvas.pixel(x, y)) == QColor(Qt::white);
                if (x >= 60)
                    QVERIFY2(blank, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                inked = inked || !blank;
            }
        }
        QVERIFY(inked);
    }

    void listShowsGridAndSelectsWholeLines() {
        QVERIFY(m_view->showGrid());
        QCOMPARE(m_view->selectionBehavior(), QAbstractItemView::SelectRows);
        Click(2, ColNumber);
        QCOMPARE(m_view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(m_view->selectionModel()->selectedRows().first().row(), 2);
    }

    void firstClickMovesFocusSecondOpensEditor() {
        Click(2, ColLimit);
        QVERIFY(!Editing());
        QCOMPARE(m_view->currentIndex().row(), 2);

        Click(2, ColLimit);
        QVERIFY(Editing());
        QVERIFY(Editor() != nullptr);
        QCOMPARE(Editor()->text(), QString("300"));
    }

    void doubleClickOnAnotherLineFocusesThenEdits() {
        // A double click arrives as a click followed by a double-click event.
        Click(3, ColLimit);
        QVERIFY(!Editing());
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                           CellCentre(3, ColLimit));
        QVERIFY(Editing());
    }

    void clickOnOtherLineOrFixedColumnOpensNoEditor() {
        Click(1, ColNumber);
        Click(1, ColNumber); // focused line, column not editable
        QVERIFY(!Editing());
        Click(3, ColLimit); // editable, but another line had the focus
        QVERIFY(!Editing());
        Click(3, ColLimit, Qt::RightButton);
        QVERIFY(!Editing());
    }

    void columnOfFourPixelsIsNeverEdited() {
        m_view->SetColumnWidth(ColNarrow, CLogListView::MaxNonEditableWidth);
        QCOMPARE(m_view->ColumnWidth(ColNarrow), CLogListView::MaxNonEditableWidth);
        Click(1, ColNarrow);
        Click(1, ColNarrow);
        QVERIFY(!Editing());

        m_view->SetColumnWidth(ColNarrow, CLogListView::MaxNonEditableWidth + 1);
        Click(1, ColNarrow);
        QVERIFY(Editing());
    }

    void enteredTextGoesToTheOwnerNotIntoTheModel() {
        QLineEdit* editor = OpenEditor(1, ColLimit);
        QVERIFY(editor != nullptr);
        // The view passes on "1 000" exactly as typed, and the model keeps "200". The owner
        // decides what to store.
        QTest::keyClicks(editor, "1 000");
        QTest::keyClick(editor, Qt::Key_Return);

        QTRY_VERIFY(!Editing()); // Return commits once the editor has seen the key
        QCOMPARE(m_edits.size(), std::size_t{1});
        QCOMPARE(m_edits[0].line, 1);
        QCOMPARE(m_edits[0].column, ColLimit);
        QVERIFY(m_edits[0].text.has_value());
        QCOMPARE(*m_edits[0].text, QString("1 000"));
        QCOMPARE(m_model->ItemText(1, ColLimit), QString("200"));
    }

    void escapeReportsACancelledEditWithoutText() {
        QLineEdit* editor = OpenEditor(4, ColLimit);
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, "77");
        QTest::keyClick(editor, Qt::Key_Escape);

        QVERIFY(!Editing());
        QCOMPARE(m_edits.size(), std::size_t{1});
        QCOMPARE(m_edits[0].line, 4);
        // The cancelled edit is still reported once, with no text, and the model keeps "500".
        QVERIFY(!m_edits[0].text.has_value());
        QCOMPARE(m_model->ItemText(4, ColLimit), QString("500"));
    }

    void tabEndsTheEditWithoutOpeningTheNextCell() {
        QLineEdit* editor = OpenEditor(0, ColLimit);
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, "60");
        // Tab reports "60" and closes the editor without opening a neighbouring cell.
        QTest::keyClick(editor, Qt::Key_Tab);

        QVERIFY(!Editing());
        QCOMPARE(m_edits.size(), std::size_t{1});
        QCOMPARE(m_edits[0].text, std::optional<QString>("60"));
    }

    // The owner refreshes whole lines all the time; the text being typed must stay.
    void anOpenEditorKeepsWhatWasTypedWhenItsLineChanges() {
        QLineEdit* editor = OpenEditor(1, ColLimit);
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString("200"));
        QTest::keyClicks(editor, "7000");
        // Both the whole-line update and the single-cell update go to the model while the editor
        // is open. The typed "7000" must survive both.
        m_model->SetItemTexts(1, 0, {"2", "200", "n", "0x01"});
        m_model->SetItemText(1, ColLimit, "300");
        QCOMPARE(editor->text(), QString("7000"));
        QTest::keyClick(editor, Qt::Key_Return);

        QTRY_VERIFY(!Editing());
        QCOMPARE(m_edits.size(), std::size_t{1});
        QCOMPARE(m_edits[0].text, std::optional<QString>("7000"));
        // The next editor starts from the cell again.
        editor = OpenEditor(1, ColLimit);
        QVERIFY(editor != nullptr);
        // The new editor reads the model's current "300", not the text typed last time.
        QCOMPARE(editor->text(), QString("300"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!Editing());
    }

    void editReportsTheLineWhereItIsNowAfterOlderLinesWereDropped() {
        // The model already holds 5 lines, so appending "6" drops line "1" and moves the edited
        // line "4" from row 3 to row 2. EditEnded reports row 2.
        m_model->SetLineLimit(5);
        QLineEdit* editor = OpenEditor(3, ColLimit); // the line numbered "4"
        QVERIFY(editor != nullptr);
        m_model->AppendLine("6", 0xFFFFFF); // drops line "1"
        QVERIFY(Editing());
        QTest::keyClicks(editor, "250");
        QTest::keyClick(editor, Qt::Key_Return);

        QTRY_VERIFY(!Editing());
        QCOMPARE(m_edits.size(), std::size_t{1});
        QCOMPARE(m_edits[0].line, 2);
        QCOMPARE(m_model->ItemText(m_edits[0].line, ColNumber), QString("4"));
    }

    void hiddenColumnHasWidthZeroAndIsNotReportedAsUserWidth() {
        // None of these width changes emits ColumnWidthChanged: hiding a column, setting a width
        // in code, or autofitting.
        QSignalSpy widths(m_view, &CLogListView::ColumnWidthChanged);
        m_view->HideColumn(3);
        QCOMPARE(m_view->ColumnWidth(3), 0);
        m_view->SetColumnWidth(2, 40);
        m_view->AutofitColumns();
        QCOMPARE(widths.size(), 0);

        // A width the user drags goes to the owner.
        m_view->horizontalHeader()->resizeSection(0, 66);
        QCOMPARE(widths.size(), 1);
        QCOMPARE(widths[0][0].toInt(), 0);
        QCOMPARE(widths[0][1].toInt(), 66);
    }

    void headerClicksSortAscendingThenDescending() {
        QWidget* header = m_view->horizontalHeader()->viewport();
        // The first click sorts ascending, so "100" comes first. The second click sorts
        // descending, so "500" comes first and "100" last.
        QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, HeaderCentre(ColLimit));
        QCOMPARE(m_model->ItemText(0, ColLimit), QString("100"));
        QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, HeaderCentre(ColLimit));
        QCOMPARE(m_model->ItemText(0, ColLimit), QString("500"));
        QCOMPARE(m_model->ItemText(4, ColLimit), QString("100"));
        // Another column continues with the shared flag: ascending.
        QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, HeaderCentre(ColNumber));
        QCOMPARE(m_model->ItemText(0, ColNumber), QString("1"));
    }

    void rightClickAsksTheOwnerForAMenu() {
        // Each request carries the line, the column and the global position of the click.
        QSignalSpy menus(m_view, &CLogListView::ContextMenuRequested);
        const QPoint at = CellCentre(3, 2);
        QContextMenuEvent overCell(QContextMenuEvent::Mouse, at,
                                   m_view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_view->viewport(), &overCell);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0][0].toInt(), 3);
        QCOMPARE(menus[0][1].toInt(), 2);
        QCOMPARE(menus[0][2].toPoint(), m_view->viewport()->mapToGlobal(at));

        // Below the last line there is no cell and no menu.
        const QPoint below(5, m_view->viewport()->height() - 2);
        QVERIFY(!m_view->indexAt(below).isValid());
        QContextMenuEvent empty(QContextMenuEvent::Mouse, below,
                                m_view->viewport()->mapToGlobal(below));
        QApplication::sendEvent(m_view->viewport(), &empty);
        QCOMPARE(menus.size(), 1);
    }

    void toolTipOfTheColumnUnderTheMouse() {
        // The viewport's style gives the wake-up delay set in CToolTipTimingStyle.
        QCOMPARE(m_view->viewport()->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay),
                 CToolTipTimingStyle::WakeUpDelayMs);

        const QPoint cell = CellCentre(1, ColLimit);
        QHelpEvent overCell(QEvent::ToolTip, cell, m_view->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(m_view->viewport(), &overCell);
        // Tool tips appear asynchronously, so the check waits for the text.
        QTRY_COMPARE(QToolTip::text(), QString("Upper time limit for time difference [ms]"));

        // Also below the lines, as long as the mouse is over the column.
        const QPoint below(CellCentre(0, 3).x(), m_view->viewport()->height() - 2);
        QHelpEvent belowLines(QEvent::ToolTip, below, m_view->viewport()->mapToGlobal(below));
        QApplication::sendEvent(m_view->viewport(), &belowLines);
        QTRY_COMPARE(QToolTip::text(), QString("Data bytes (0-3)"));

        QWidget* header = m_view->horizontalHeader()->viewport();
        const QPoint title = HeaderCentre(ColNumber);
        QHelpEvent overTitle(QEvent::ToolTip, title, header->mapToGlobal(title));
        QApplication::sendEvent(header, &overTitle);
        QTRY_COMPARE(QToolTip::text(), QString("Statistic number"));
        // The tool tip is hidden so that it cannot affect the next test.
        QToolTip::hideText();
    }

    void autoscrollBringsTheNewestLineIntoView() {
        // Raising the limit to 300 keeps all 100 lines. With autoscroll off, the view stays at the
        // top.
        m_model->SetLineLimit(300);
        for (int n = 6; n <= 100; ++n)
            m_model->AppendLine(QString::number(n), 0xFFFFFF);
        QCoreApplication::processEvents();
        QCOMPARE(m_view->verticalScrollBar()->value(), 0); // autoscroll is off

        m_view->SetAutoscroll(true);
        std::vector<CLogListModel::SNewLine> batch;
        // 300 more lines bring the total to 400. The limit of 300 drops the oldest 100, so the
        // newest line is row 299, and autoscroll must bring it into view at the scroll maximum.
        for (int n = 101; n <= 400; ++n)
            batch.push_back({{QString::number(n)}, 0xFFFFFF});
        m_model->AppendLines(batch);
        const QModelIndex newest = m_model->index(m_model->LineCount() - 1, 0);
        QTRY_VERIFY(m_view->viewport()->rect().contains(m_view->visualRect(newest)));
        QCOMPARE(m_view->verticalScrollBar()->value(), m_view->verticalScrollBar()->maximum());
    }
};

// QTEST_MAIN sets up a full QApplication, which the shown widgets need.
QTEST_MAIN(LogListViewTest)
#include "LogListViewTest.moc"
