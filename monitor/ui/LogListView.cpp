/*
 * Wraps QTableView so that a CLogListModel is shown as a report list: header clicks sort the
 * model, tool tips come from the model's column tool-tip role, and in-place edits are handed to
 * the owner instead of being stored. Mouse presses go through EditOnClick, which opens an editor
 * through edit(). edit() records the persistent index of the edited cell, commitData keeps the
 * editor's text, and closeEditor turns both into one EditEnded signal. Row insertions feed
 * ScrollToLine, which queues at most one DoPendingScroll per event-loop pass. m_ownResize is
 * raised around the view's own width changes, so the sectionResized handler reports only widths
 * the user changed.
 */
#include "monitor/ui/LogListView.h"

#include "monitor/ui/ReportItemDelegate.h"
#include "monitor/ui/ToolTipTimingStyle.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <utility>

CLogListView::CLogListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editors are opened only by the click rule in mousePressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new CReportItemDelegate(this));

    // Fixed line heights keep appending cheap: no line is measured.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The 4 pixels leave room above and below the font height; with Fixed mode this one value
    // holds for every line.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* header = horizontalHeader();
    // Owners give columns widths below the style's minimum (and 0 for hidden columns).
    header->setMinimumSectionSize(0);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Tool-tip events over the header arrive at its viewport, not at the header itself, so
    // eventFilter needs the filter installed there.
    header->viewport()->installEventFilter(this);
    // The view's own sorting is disabled, so without a CLogListModel a header click does nothing.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_model)
            m_model->SortByHeaderClick(column);
    });
    // sectionResized also fires for setColumnWidth and resizeColumnsToContents, so m_ownResize is
    // what keeps the view's own changes out of ColumnWidthChanged.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_ownResize)
            emit ColumnWidthChanged(column, width);
    });

    auto* timing = new CToolTipTimingStyle(this);
    viewport()->setStyle(timing);
    header->viewport()->setStyle(timing);
}

void CLogListView::setModel(QAbstractItemModel* model) {
    // Drops the connection to the previous model, so that model no longer drives this view's
    // scrolling; disconnecting a default Connection does nothing.
    disconnect(m_rowsInserted);
    QTableView::setModel(model);
    // qobject_cast yields null for any other model type, and the QPointer also turns null if the
    // model is destroyed.
    m_model = qobject_cast<CLogListModel*>(model);
    // The persistent indexes point into the old model, so they are cleared before a later edit or
    // scroll could use them.
    m_editIndex = QPersistentModelIndex();
    m_scrollLine = QPersistentModelIndex();
    if (model) {
        // `last` is the last inserted row, so one AppendLines batch leads to a single scroll
        // request for its newest line.
        m_rowsInserted = connect(model, &QAbstractItemModel::rowsInserted, this,
                                 [this](const QModelIndex&, int, int last) {
                                     if (m_autoscroll)
                                         ScrollToLine(last);
                                 });
    }
}

CLogListModel* CLogListView::LogModel() const {
    return m_model.data();
}

// --- Columns -------------------------------------------------------------------------------

void CLogListView::HideColumn(int column) {
    SetColumnWidth(column, 0);
}

void CLogListView::SetColumnWidth(int column, int width) {
    // The previous flag is saved and restored instead of simply reset, so a nested own resize does
    // not clear the flag too early.
    const bool was = std::exchange(m_ownResize, true);
    setColumnWidth(column, width);
    m_ownResize = was;
}

int CLogListView::ColumnWidth(int column) const {
    return columnWidth(column);
}

void CLogListView::AutofitColumns() {
    const bool was = std::exchange(m_ownResize, true);
    resizeColumnsToContents();
    m_ownResize = was;
}

// --- Scrolling -----------------------------------------------------------------------------

void CLogListView::SetAutoscroll(bool on) {
    m_autoscroll = on;
}

bool CLogListView::Autoscroll() const {
    return m_autoscroll;
}

void CLogListView::ScrollToLine(int line) {
    // The column check matters because index(line, 0) has no valid cell to scroll to in a model
    // without columns.
    if (!model() || line < 0 || line >= model()->rowCount() || model()->columnCount() == 0)
        return;
    // A persistent index follows the line when older lines are dropped or the list is sorted
    // before the queued call runs; it becomes invalid if the line itself is dropped.
    m_scrollLine = model()->index(line, 0);
    // Only the first request of a pass queues the call. Later requests only move m_scrollLine, so
    // 200 appends in one tick scroll once, to the last line.
    if (!std::exchange(m_scrollPending, true))
        QMetaObject::invokeMethod(this, &CLogListView::DoPendingScroll, Qt::QueuedConnection);
}

void CLogListView::DoPendingScroll() {
    m_scrollPending = false;
    if (!m_scrollLine.isValid())
        return;
    // scrollTo may also move sideways to show column 0; the saved value is written back afterwards
    // to keep the horizontal position.
    const int across = horizontalScrollBar()->value();
    scrollTo(m_scrollLine, QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(across);
}

// --- In-place editing ----------------------------------------------------------------------

bool CLogListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = QTableView::edit(index, trigger, event);
    // State is reset only when editing starts on a new cell, so a repeated call for the cell
    // already being edited keeps the committed text.
    if (editing && state() == QAbstractItemView::EditingState && m_editIndex != index) {
        m_editIndex = index;
        m_editedText.reset();
    }
    return editing;
}

// Not state(): Qt resets the state to NoState whenever rows are removed, even while an
// editor stays open on another line.
bool CLogListView::IsEditing() const {
    return m_editIndex.isValid();
}

void CLogListView::mousePressEvent(QMouseEvent* event) {
    // The current index is read before the base handler moves it; EditOnClick compares against it,
    // so the first click on a line only moves the focus.
    const QModelIndex focused = currentIndex();
    QTableView::mousePressEvent(event);
    EditOnClick(event, focused);
}

void CLogListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click is a click on the line that has the focus by now.
    if (EditOnClick(event, currentIndex())) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool CLogListView::EditOnClick(const QMouseEvent* event, const QModelIndex& focusedBefore) {
    // While an editor is open, a click never opens a second one.
    if (event->button() != Qt::LeftButton || !m_model || IsEditing())
        return false;
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (!cell.isValid() || !focusedBefore.isValid() || focusedBefore.row() != cell.row())
        return false;
    // Example: a 4-pixel column is never edited in place, a 5-pixel column can be.
    if (!m_model->IsColumnEditable(cell.column()) ||
        columnWidth(cell.column()) <= MaxNonEditableWidth)
        return false;
    scrollTo(cell); // a partly visible cell is scrolled sideways first
    setCurrentIndex(cell);
    edit(cell);
    // edit can decline to open an editor, so the result is read back from m_editIndex, which
    // edit() sets only when editing really began.
    return IsEditing();
}

void CLogListView::commitData(QWidget* editor) {
    // Not written into the model: the owner decides whether the text is taken. Kept for the
    // report when the editor closes.
    const QMetaProperty text = editor->metaObject()->userProperty();
    // The user property is the editor's value property; an editor without one reports an empty
    // text.
    m_editedText = text.isValid() ? text.read(editor).toString() : QString();
}

void CLogListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab and Backtab would move the editor to the next or previous cell; NoHint only closes it.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    // Both members are cleared before the base call, so IsEditing is already false when EditEnded
    // reaches the owner. A line dropped during the edit leaves `edited` invalid, and then no
    // signal is sent.
    const QPersistentModelIndex edited = std::exchange(m_editIndex, QPersistentModelIndex());
    std::optional<QString> text = std::exchange(m_editedText, std::nullopt);
    // RevertModelCache is the cancel hint (Escape), reported to the owner as no text.
    if (hint == QAbstractItemDelegate::RevertModelCache)
        text.reset();
    QTableView::closeEditor(editor, hint);
    if (edited.isValid())
        emit EditEnded(edited.row(), edited.column(), text);
}

// --- Context menu and tool tips ------------------------------------------------------------

void CLogListView::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex cell;
    QPoint where = event->globalPos();
    // A mouse request uses the cell under the pointer; a keyboard request uses the current cell
    // and places the menu at its centre.
    if (event->reason() == QContextMenuEvent::Mouse) {
        cell = indexAt(event->pos());
    } else {
        cell = currentIndex();
        if (cell.isValid())
            where = viewport()->mapToGlobal(visualRect(cell).center());
    }
    if (!cell.isValid()) {
        // Ignoring the event lets a parent widget handle a request that is not over any cell.
        event->ignore();
        return;
    }
    event->accept();
    emit ContextMenuRequested(cell.row(), cell.column(), where);
}

bool CLogListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowColumnToolTip(help, columnAt(help->pos().x()), viewport());
        // The event is consumed, so every cell shows its column's tool tip and the base view never
        // shows a tip of its own.
        return true;
    }
    return QTableView::viewportEvent(event);
}

bool CLogListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowColumnToolTip(help, horizontalHeader()->logicalIndexAt(help->pos()),
                          horizontalHeader()->viewport());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void CLogListView::ShowColumnToolTip(const QHelpEvent* event, int column, QWidget* widget) const {
    const QString text =
        (model() && column >= 0)
            ? model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString()
            : QString();
    // An empty text hides any tip still shown for another column.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, widget, QRect(), ToolTipShowMs);
}
